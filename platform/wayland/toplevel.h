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

namespace platform::wayland {

// How the compositor wants the window shown, as of one configure.
struct Configuration {
    std::uint32_t Serial = 0;
    // The window geometry's size, in logical pixels; 0: the window's choice.
    int Width = 0, Height = 0;
    bool Maximised = false;
    bool Fullscreen = false;
    bool Activated = false;   // the window has the keyboard
    bool Tiled = false;       // against others on every side: the size is the compositor's
    bool ServerSide = false;  // the compositor draws the window's decorations
};

class Toplevel {
  public:
    // The role for the surface, before the surface is first committed.
    Toplevel(const Connection& connection, wl_surface* surface);
    Toplevel(const Toplevel&) = delete;
    Toplevel& operator=(const Toplevel&) = delete;
    ~Toplevel();

    void SetTitle(const std::string& title) {
        xdg_toplevel_set_title(toplevel_.get(), title.c_str());
    }
    void SetAppId(const char* id) { xdg_toplevel_set_app_id(toplevel_.get(), id); }
    void SetMaximised(bool maximised);
    void Minimise() { xdg_toplevel_set_minimized(toplevel_.get()); }
    // Logical pixels of the window geometry; sent only when it changes.
    void SetMinimumSize(int width, int height);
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

    Owned<xdg_surface> surface_;
    Owned<xdg_toplevel> toplevel_;
    Owned<zxdg_toplevel_decoration_v1> decoration_;
    Configuration pending_;  // told by xdg_toplevel, until xdg_surface ends the configure
    std::optional<Configuration> latest_;
    bool serverSide_ = false;
    bool closeRequested_ = false;
    Rect geometry_;                  // as sent last
    std::pair<int, int> minimum_{};  // likewise
};

}  // namespace platform::wayland
