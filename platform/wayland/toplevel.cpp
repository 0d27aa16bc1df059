// The window's xdg_toplevel: its configure events, its decoration mode and
// its requests.
#include "platform/wayland/toplevel.h"

#include <algorithm>
#include <span>

namespace platform::wayland {
namespace {

// Gives a wl_surface its desktop role and turns the compositor's events into state that the window
// collects later. The listeners registered in the constructor receive the object as their data
// pointer and only store what they are told. Size and states gather in pending_, the decoration
// mode in serverSide_, and the xdg_surface configure joins both into latest_. After
// TakeConfiguration hands that over, its serial goes back through Acknowledge before the commit
// that answers it.
void ConfigureBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void Capabilities(void*, xdg_toplevel*, wl_array*) {}

}  // namespace

Toplevel::Toplevel(const Connection& connection, wl_surface* surface)
    : surface_(xdg_wm_base_get_xdg_surface(connection.Shell(), surface)),
      toplevel_(xdg_surface_get_toplevel(surface_.get())) {
    // Static because libwayland keeps the pointer to a listener rather than a copy, so the table
    // must outlive the constructor.
    static constexpr xdg_surface_listener kSurfaceListener{SurfaceConfigure};
    xdg_surface_add_listener(surface_.get(), &kSurfaceListener, this);
    static constexpr xdg_toplevel_listener kToplevelListener{ToplevelConfigure, Close,
                                                             ConfigureBounds, Capabilities};
    xdg_toplevel_add_listener(toplevel_.get(), &kToplevelListener, this);
    // Without a decoration manager decoration_ stays empty and serverSide_ stays false.
    if (connection.Decorations() != nullptr) {
        decoration_.reset(zxdg_decoration_manager_v1_get_toplevel_decoration(
            connection.Decorations(), toplevel_.get()));
        static constexpr zxdg_toplevel_decoration_v1_listener kDecorationListener{
            DecorationConfigure};
        zxdg_toplevel_decoration_v1_add_listener(decoration_.get(), &kDecorationListener, this);
        // Only a preference: serverSide_ changes when the compositor answers through
        // DecorationConfigure.
        zxdg_toplevel_decoration_v1_set_mode(decoration_.get(),
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
}

void Toplevel::SetMaximised(bool maximised) {
    if (maximised) {
        xdg_toplevel_set_maximized(toplevel_.get());
    } else {
        xdg_toplevel_unset_maximized(toplevel_.get());
    }
}

void Toplevel::SetMinimumSize(Size minimum) {
    if (minimum_ != minimum) {
        minimum_ = minimum;
        xdg_toplevel_set_min_size(toplevel_.get(), minimum.W, minimum.H);
    }
}

void Toplevel::Resize(wl_seat* seat, std::uint32_t serial, ResizeEdge edge) {
    // The cast passes the enumerator unchanged, so ResizeEdge must keep the protocol's numbering
    // of edges.
    xdg_toplevel_resize(toplevel_.get(), seat, serial, static_cast<std::uint32_t>(edge));
}

void Toplevel::ShowMenu(wl_seat* seat, std::uint32_t serial, int x, int y) {
    xdg_toplevel_show_window_menu(toplevel_.get(), seat, serial, x, y);
}

void Toplevel::Acknowledge(std::uint32_t serial, const Rect& geometry) {
    // Sent on every call, even when the geometry is unchanged and its request is skipped.
    xdg_surface_ack_configure(surface_.get(), serial);
    if (geometry != geometry_) {
        geometry_ = geometry;
        xdg_surface_set_window_geometry(surface_.get(), geometry.X, geometry.Y, geometry.W,
                                        geometry.H);
    }
}

void Toplevel::ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                 wl_array* states) {
    auto* self = static_cast<Toplevel*>(data);
    Configuration c;
    c.Width = std::max(0, width);
    c.Height = std::max(0, height);
    int tiled = 0;
    // The array's size is in bytes: 12 bytes give three states.
    const std::span<const std::uint32_t> each(static_cast<const std::uint32_t*>(states->data),
                                              states->size / sizeof(std::uint32_t));
    for (const std::uint32_t state : each) {
        switch (state) {
            case XDG_TOPLEVEL_STATE_MAXIMIZED:
                c.Maximised = true;
                break;
            case XDG_TOPLEVEL_STATE_FULLSCREEN:
                c.Fullscreen = true;
                break;
            case XDG_TOPLEVEL_STATE_ACTIVATED:
                c.Activated = true;
                break;
            case XDG_TOPLEVEL_STATE_TILED_LEFT:
            case XDG_TOPLEVEL_STATE_TILED_RIGHT:
            case XDG_TOPLEVEL_STATE_TILED_TOP:
            case XDG_TOPLEVEL_STATE_TILED_BOTTOM:
                ++tiled;
                break;
            default:
                break;
        }
    }
    // Left, top and bottom alone count 3, which leaves Tiled false.
    c.Tiled = tiled == 4;
    // Replaces the whole record, so states absent from this event are cleared; SurfaceConfigure
    // fills in Serial and ServerSide.
    self->pending_ = c;
}

void Toplevel::SurfaceConfigure(void* data, xdg_surface*, std::uint32_t serial) {
    auto* self = static_cast<Toplevel*>(data);
    self->pending_.Serial = serial;
    self->pending_.ServerSide = self->serverSide_;
    // Overwrites a configuration not yet taken, so only the newest serial gets acknowledged.
    // pending_ keeps its values, and a configure without new toplevel state repeats the last size
    // and states.
    self->latest_ = self->pending_;
}

void Toplevel::Close(void* data, xdg_toplevel*) {
    // Stays set until TakeCloseRequest, so several requests before that count as one.
    static_cast<Toplevel*>(data)->closeRequested_ = true;
}

void Toplevel::DecorationConfigure(void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
    static_cast<Toplevel*>(data)->serverSide_ =
        mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
}

}  // namespace platform::wayland
