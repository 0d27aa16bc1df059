// The surface in the xdg_toplevel role: one that spans the window geometry
// from the top of the program's title bar, so that a compositor that places
// a window by its surface (weston keeps a new or restored window's surface
// inside the output) places the whole window on the screen, bar and all.
// It shows one transparent pixel through a viewport, takes no input, and
// holds the content as a sub-surface, which holds the bar and the resize
// band in turn; the content's commits show with the root's. Where the
// compositor offers to draw the title bar (xdg-decoration), and without a
// viewporter or sub-surfaces, the content itself takes the role.
#pragma once

#include <wayland-client.h>

#include "platform/geometry.h"
#include "platform/wayland/protocol/connection.h"
#include "platform/wayland/protocol/proxy.h"
#include "platform/wayland/title_bar/decoration_layout.h"

namespace platform::wayland {

class WindowRoot {
  public:
    // Before the content is first committed.
    WindowRoot(const Connection& connection, wl_surface* content);
    WindowRoot(const WindowRoot&) = delete;
    WindowRoot& operator=(const WindowRoot&) = delete;
    ~WindowRoot() = default;

    // The surface to give the role, to commit last and to ask frames of.
    wl_surface* Surface() const { return surface_ ? surface_.get() : content_; }
    // The root as large as the layout's geometry and the content where the
    // layout puts it, as the root's next commit shows them; for every
    // layout, so that the commit that acknowledges a configure brings a
    // buffer.
    void Place(const DecorationLayout& layout);
    // Where the window's coordinates (the geometry's top-left is 0, 0) lie
    // on the surface in the role.
    Rect OnRole(const Rect& window, const DecorationLayout& layout) const;
    // The content's changes, and its sub-surfaces', to show with the root's
    // next commit; nothing to do when the content is the root.
    void CommitContent() const;

  private:
    // Released in the reverse order: the content's sub-surface, the pixel
    // and the viewport before the root.
    wl_surface* content_;
    Owned<wl_surface> surface_;
    Owned<wp_viewport> viewport_;
    Owned<wl_buffer> pixel_;
    Owned<wl_subsurface> contentSubsurface_;
    Size size_{};         // the geometry's, as sent last
    Rect contentOnRoot_;  // likewise, the content's rectangle on the root
};

}  // namespace platform::wayland
