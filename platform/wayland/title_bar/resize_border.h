// The invisible band around a restored window that the pointer resizes it
// by: a sub-surface below the window's, one transparent pixel shown through a
// viewport at the size of the window and its band, that takes input only
// in the band. Outside the window geometry, so that it takes no pixels from
// the title bar or the content. It needs the compositor's viewporter; where
// there is none, the window has no band.
#pragma once

#include <wayland-client.h>

#include "platform/wayland/protocol/connection.h"
#include "platform/wayland/protocol/proxy.h"
#include "platform/wayland/title_bar/decoration_layout.h"

namespace platform::wayland {

class ResizeBorder {
  public:
    // Below the parent surface, the window's.
    ResizeBorder(const Connection& connection, wl_surface* parent);
    ResizeBorder(const ResizeBorder&) = delete;
    ResizeBorder& operator=(const ResizeBorder&) = delete;
    ~ResizeBorder() = default;

    // Null without a viewporter.
    wl_surface* Surface() const { return surface_.get(); }
    // Shown around the layout while it resizes, gone otherwise; it shows so
    // with the parent's next commit.
    void Place(const DecorationLayout& layout);

  private:
    // Released in the reverse order: the pixel, the viewport and the
    // sub-surface before their surface.
    const Connection& connection_;
    Owned<wl_surface> surface_;
    Owned<wl_subsurface> subsurface_;
    Owned<wp_viewport> viewport_;
    Owned<wl_buffer> pixel_;
    bool shown_ = false;
};

}  // namespace platform::wayland
