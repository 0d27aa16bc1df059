// The cursor images the window shows, in shared memory of their own: one
// wl_shm pool (ARGB8888, the images' premultiplied pixels as they are), a
// wl_buffer each, written once as the theme is loaded and never again. The
// window's pool does not fit them: its buffers are opaque, of the window's
// size, and drawn into again and again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <wayland-client.h>

#include "platform/geometry.h"
#include "platform/wayland/images/cursor_file.h"
#include "platform/wayland/protocol/proxy.h"

namespace platform::wayland {

class Connection;

// What a pointer is shown: a buffer of the image's pixels, and the point of
// the image that is the pointer's, in those pixels.
struct CursorPicture {
    wl_buffer* Buffer = nullptr;
    Size Pixels;
    int HotspotX = 0, HotspotY = 0;
    // Drawn at one size whatever size was asked (libwayland-cursor's own
    // images): shown as it is, at buffer scale 1, not scaled to the cursor
    // size, which its width does not tell.
    bool OneSize = false;
};

class CursorBuffers {
  public:
    // A buffer for each named image; none when the shared memory cannot be
    // made (the pointer then keeps what the compositor shows, which beats
    // stopping the program for want of a cursor).
    CursorBuffers(const Connection& connection,
                  const std::vector<std::pair<std::string, CursorImage>>& images);

    std::optional<CursorPicture> Find(std::string_view name) const;

  private:
    struct Shown {
        std::string Name;
        Owned<wl_buffer> Proxy;
        CursorPicture Picture;
    };
    std::vector<Shown> shown_;
};

}  // namespace platform::wayland
