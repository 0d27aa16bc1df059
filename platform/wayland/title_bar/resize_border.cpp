// Placing the resize band around the window, or taking it away.
#include "platform/wayland/title_bar/resize_border.h"

#include <array>

#include "platform/wayland/buffers/shm_pool.h"
#include "platform/wayland/protocol/regions.h"

namespace platform::wayland {

ResizeBorder::ResizeBorder(const Connection& connection, wl_surface* parent)
    : connection_(connection) {
    if (connection.Viewporter() == nullptr) {
        return;
    }
    surface_.reset(wl_compositor_create_surface(connection.Compositor()));
    subsurface_.reset(
        wl_subcompositor_get_subsurface(connection.Subcompositor(), surface_.get(), parent));
    wl_subsurface_place_below(subsurface_.get(), parent);
    viewport_.reset(wp_viewporter_get_viewport(connection.Viewporter(), surface_.get()));
    pixel_ = TransparentPixel(connection);
}

void ResizeBorder::Place(const DecorationLayout& layout) {
    if (!surface_) {
        return;
    }
    if (!layout.Resizes) {
        if (shown_) {
            wl_surface_attach(surface_.get(), nullptr, 0, 0);
            wl_surface_commit(surface_.get());
            shown_ = false;
        }
        return;
    }
    const std::array<Rect, 4> bands = layout.Borders();
    const Rect& outline = layout.Outline;
    wl_subsurface_set_position(subsurface_.get(), outline.X, outline.Y);
    wp_viewport_set_destination(viewport_.get(), outline.W, outline.H);
    std::array<Rect, 4> input{};
    for (std::size_t i = 0; i < bands.size(); ++i) {
        input[i] = {bands[i].X - outline.X, bands[i].Y - outline.Y, bands[i].W, bands[i].H};
    }
    SetInputRegion(connection_.Compositor(), surface_.get(), input);
    if (!shown_) {
        wl_surface_attach(surface_.get(), pixel_.get(), 0, 0);
        wl_surface_damage_buffer(surface_.get(), 0, 0, 1, 1);
    }
    wl_surface_commit(surface_.get());
    shown_ = true;
}

}  // namespace platform::wayland
