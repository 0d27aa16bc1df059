// The pointer's images over the window: the desktop's cursor theme
// (XCURSOR_THEME and XCURSOR_SIZE, as desktops set them for their clients;
// libwayland-cursor's own images where no theme has one) at the window's
// scale, each pointer showing its image on a surface of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include "platform/wayland/protocol/proxy.h"

namespace platform::wayland {

class Connection;

struct CursorThemeDeleter {
    void operator()(wl_cursor_theme* theme) const { wl_cursor_theme_destroy(theme); }
};

class CursorTheme {
  public:
    explicit CursorTheme(const Connection& connection) : connection_(connection) {}

    // Loads the theme for a whole scale, unless it is loaded for that one.
    // Reading a theme's files can take long (a theme may hold huge images),
    // so this is done as the window is laid out, before its first frame and
    // at a change of scale, never as a pointer enters while frames run.
    void Load(int scale);
    // The first image of the named cursor in the theme as loaded; null when
    // there is none, or no theme: the pointer then keeps what it shows.
    wl_cursor_image* Image(const char* name) const;
    const Connection& Compositor() const { return connection_; }

  private:
    const Connection& connection_;
    std::unique_ptr<wl_cursor_theme, CursorThemeDeleter> theme_;
    bool loaded_ = false;  // tried: theme_ stays null when it could not be had
    int scale_ = 0;        // the theme's, once loaded
};

// What one pointer shows over the window.
class PointerCursor {
  public:
    // Shows the named cursor, as of the pointer's enter with the serial; the
    // same cursor again after the same enter changes nothing.
    void Show(const CursorTheme& theme, wl_pointer* pointer, std::uint32_t serial, const char* name,
              int scale);

  private:
    Owned<wl_surface> surface_;
    std::uint32_t serial_ = 0;
    const char* name_ = nullptr;
    int scale_ = 0;
};

}  // namespace platform::wayland
