// Drawing on X: the two graphics contexts, filled rectangles, circle arcs,
// copies between drawables, new pixmaps, and the Painter that composes the
// window with them.
#pragma once

#include <cstdint>
#include <optional>

#include <xcb/xcb.h>

#include "platform/geometry.h"
#include "platform/layers.h"
#include "platform/window_system.h"
#include "platform/x11/connection.h"
#include "platform/x11/handles.h"

namespace platform::x11 {

class Primitives {
  public:
    // Creates the graphics contexts for drawables like window; the requests
    // are left for the connection's VerifyExpected.
    Primitives(Connection& connection, xcb_window_t window);

    // Fills nothing for an empty rectangle.
    void Fill(xcb_drawable_t target, const Rect& r, Rgb colour);
    void Arc(xcb_drawable_t target, const Circle& c, Rgb colour);
    void Copy(xcb_drawable_t from, xcb_drawable_t to, int fromX, int fromY, const Rect& toRect);
    // Of the screen's depth. Throws Error naming the size when the server
    // has no room for it.
    PixmapHandle NewPixmap(int width, int height);

  private:
    void SetForeground(Rgb colour);

    Connection& connection_;
    xcb_window_t window_;
    GcHandle drawGc_;
    GcHandle copyGc_;
    std::optional<std::uint32_t> foreground_;  // as last set on drawGc_
};

// Composes onto the window: layers name their pixmaps in Layer::Handle.
class WindowPainter final : public Painter {
  public:
    WindowPainter(Primitives& primitives, xcb_window_t window)
        : primitives_(primitives), window_(window) {}
    void Fill(const Rect& to, Rgb colour) override { primitives_.Fill(window_, to, colour); }
    void Copy(const Layer& from, int fromX, int fromY, const Rect& to) override {
        primitives_.Copy(static_cast<xcb_pixmap_t>(from.Handle), window_, fromX, fromY, to);
    }

  private:
    Primitives& primitives_;
    xcb_window_t window_;
};

}  // namespace platform::x11
