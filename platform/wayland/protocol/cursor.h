// The pointer's images over the window: the desktop's cursor theme
// (XCURSOR_THEME and XCURSOR_SIZE, as desktops set them for their clients;
// libwayland-cursor's own images where no theme has any of them) at the
// window's scale, each pointer showing its image on a surface of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include "platform/geometry.h"
#include "platform/wayland/buffers/cursor_buffers.h"
#include "platform/wayland/protocol/proxy.h"

namespace platform::wayland {

class Connection;

struct CursorThemeDeleter {
    void operator()(wl_cursor_theme* theme) const { wl_cursor_theme_destroy(theme); }
};

// The logical size of a cursor the desktop asks for (XCURSOR_SIZE), 24
// where it does not say.
int CursorSize();

class CursorTheme {
  public:
    // names: every cursor the window may show; program: the program's name,
    // for what it says on standard error.
    CursorTheme(const Connection& connection, std::string program, std::vector<std::string> names)
        : connection_(connection), program_(std::move(program)), names_(std::move(names)) {}

    // The first image of the named cursor for a whole scale (the cursor
    // size times it); nothing when there is none, or no theme: the pointer
    // then keeps what the compositor shows. The theme is loaded when first
    // asked, as a pointer enters, and again at a new scale (see Load).
    std::optional<CursorPicture> Image(const char* name, int scale);
    const Connection& Compositor() const { return connection_; }

  private:
    void Load(int scale);
    // The file of each of the names in the theme's chain, walked once;
    // false, having said so once, when the chain cannot be loaded.
    bool Resolve();

    const Connection& connection_;
    std::string program_;
    std::vector<std::string> names_;
    std::optional<std::vector<std::pair<std::string, std::string>>> files_;  // name, file
    bool refused_ = false;  // a loop or a chain too deep: no theme, ever
    int scale_ = 0;         // the images', once loaded
    // The images read from the files, or, where the chain has none of the
    // files, libwayland-cursor's own.
    std::optional<CursorBuffers> buffers_;
    std::unique_ptr<wl_cursor_theme, CursorThemeDeleter> builtIn_;
};

// How a cursor image of some pixels is shown at the cursor size: at a
// buffer scale that divides it, or, where none gives the size and the
// compositor has a viewporter, scaled by a viewport to the size.
struct CursorPlacement {
    int BufferScale = 1;
    std::optional<Size> Viewport;    // the logical size it is scaled to
    int HotspotX = 0, HotspotY = 0;  // in logical pixels of the surface
    friend bool operator==(const CursorPlacement&, const CursorPlacement&) = default;
};
CursorPlacement PlaceCursor(Size image, int hotspotX, int hotspotY, int cursorSize, int scale,
                            bool viewporter);

// What one pointer shows over the window.
class PointerCursor {
  public:
    // Shows the named cursor, as of the pointer's enter with the serial; the
    // same cursor again after the same enter changes nothing.
    void Show(CursorTheme& theme, wl_pointer* pointer, std::uint32_t serial, const char* name,
              int scale);

  private:
    Owned<wl_surface> surface_;
    Owned<wp_viewport> viewport_;  // once a cursor needed one
    std::uint32_t serial_ = 0;
    const char* name_ = nullptr;
    int scale_ = 0;
};

}  // namespace platform::wayland
