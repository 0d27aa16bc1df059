// The window's role on the desktop: the xdg_surface and xdg_toplevel of its
// surface, and where the compositor offers to draw the window's decorations
// (zxdg_toplevel_decoration_v1), the request that it does. The compositor's
// configure events are kept until the window acts on them; the requests of
// a title bar pass straight on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <wayland-client.h>

#include "platform/geometry.h"
#include "platform/wayland/protocol/connection.h"
#include "platform/wayland/protocol/proxy.h"
#include "platform/wayland/title_bar/decoration_layout.h"
#include "platform/wayland/window_layout.h"

namespace platform::wayland {

class Toplevel {
  public:
    // The role for the surface, before the surface is first committed.
    Toplevel(const Connection& connection, wl_surface* surface);
    Toplevel(const Toplevel&) = delete;
    Toplevel& operator=(const Toplevel&) = delete;
    ~Toplevel() = default;

    void SetTitle(const std::string& title) {
        xdg_toplevel_set_title(toplevel_.get(), title.c_str());
    }
    void SetAppId(const char* id) { xdg_toplevel_set_app_id(toplevel_.get(), id); }
    void SetMaximised(bool maximised);
    void Minimise() { xdg_toplevel_set_minimized(toplevel_.get()); }
    // Logical pixels of the window geometry; sent only when it changes.
    void SetMinimumSize(Size minimum);
    void Move(wl_seat* seat, std::uint32_t serial) {
        xdg_toplevel_move(toplevel_.get(), seat, serial);
    }
    void Resize(wl_seat* seat, std::uint32_t serial, ResizeEdge edge);
    // At a position on the surface, in its logical pixels.
    void ShowMenu(wl_seat* seat, std::uint32_t serial, int x, int y);
    // Acknowledges the configure with the serial; the window geometry, in
    // the surface's logical pixels, is as the next commit shows it.
    void Acknowledge(std::uint32_t serial, const Rect& geometry);

    // The newest configure that has not been taken; none before the first
    // and after it was taken.
    std::optional<Configuration> TakeConfiguration() {
        return std::exchange(latest_, std::nullopt);
    }
    // Whether the compositor asked the window to close since the last call.
    bool TakeCloseRequest() { return std::exchange(closeRequested_, false); }

  private:
    static void SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial);
    static void ToplevelConfigure(void* data, xdg_toplevel* toplevel, std::int32_t width,
                                  std::int32_t height, wl_array* states);
    static void Close(void* data, xdg_toplevel* toplevel);
    static void DecorationConfigure(void* data, zxdg_toplevel_decoration_v1* decoration,
                                    std::uint32_t mode);

    // Released in the reverse order: the decoration before its toplevel, the
    // toplevel before its surface.
    Owned<xdg_surface> surface_;
    Owned<xdg_toplevel> toplevel_;
    Owned<zxdg_toplevel_decoration_v1> decoration_;
    Configuration pending_;  // told by xdg_toplevel, until xdg_surface ends the configure
    std::optional<Configuration> latest_;
    bool serverSide_ = false;
    bool closeRequested_ = false;
    Rect geometry_;   // as sent last
    Size minimum_{};  // likewise
};

}  // namespace platform::wayland
