// The root surface of the window, and the content placed on it.
#include "platform/wayland/window_root.h"

#include <algorithm>
#include <span>

#include "platform/wayland/buffers/shm_pool.h"
#include "platform/wayland/protocol/regions.h"

namespace platform::wayland {

WindowRoot::WindowRoot(const Connection& connection, wl_surface* content) : content_(content) {
    // A compositor that offers to draw the title bar draws it outside the
    // content, and places the window by its frame: the content can take the
    // role, and the compositor is spared a surface.
    if (connection.Viewporter() == nullptr || connection.Subcompositor() == nullptr ||
        connection.Decorations() != nullptr) {
        return;
    }
    surface_.reset(wl_compositor_create_surface(connection.Compositor()));
    viewport_.reset(wp_viewporter_get_viewport(connection.Viewporter(), surface_.get()));
    pixel_ = TransparentPixel(connection);
    contentSubsurface_.reset(
        wl_subcompositor_get_subsurface(connection.Subcompositor(), content_, surface_.get()));
    SetInputRegion(connection.Compositor(), surface_.get(), std::span<const Rect>{});
}

void WindowRoot::Place(const DecorationLayout& layout) {
    if (!surface_) {
        return;
    }
    // A viewport takes no empty destination; a window of no size has none.
    const Size size{std::max(1, layout.Geometry.W), std::max(1, layout.Geometry.H)};
    const Rect content = OnRole(layout.Content, layout);
    // weston takes up a configure's state (restored, maximised) only with a
    // commit that brings a buffer; the pixel goes again with each layout.
    wl_surface_attach(surface_.get(), pixel_.get(), 0, 0);
    wl_surface_damage_buffer(surface_.get(), 0, 0, 1, 1);
    if (size != size_) {
        wp_viewport_set_destination(viewport_.get(), size.W, size.H);
        size_ = size;
    }
    if (content != contentOnRoot_) {
        wl_subsurface_set_position(contentSubsurface_.get(), content.X, content.Y);
        contentOnRoot_ = content;
    }
}

Rect WindowRoot::OnRole(const Rect& window, const DecorationLayout& layout) const {
    const Rect& origin = surface_ ? layout.Geometry : layout.Content;
    return {window.X - origin.X, window.Y - origin.Y, window.W, window.H};
}

void WindowRoot::CommitContent() const {
    if (surface_) {
        wl_surface_commit(content_);
    }
}

}  // namespace platform::wayland
