// Drawing on X: the graphics contexts, filled rectangles, circle arcs,
// copies between drawables and new pixmaps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <xcb/xcb.h>

#include "platform/geometry.h"
#include "platform/window_system.h"
#include "platform/x11/connection.h"
#include "platform/x11/handles.h"

namespace testsupport {
struct Inspection;
}

namespace platform::x11 {

class Primitives {
  public:
    // Creates the graphics contexts for drawables like window; the requests
    // are left for the connection's VerifyExpected. name begins the line
    // that says the server had no room for a pixmap.
    Primitives(Connection& connection, xcb_window_t window, std::string name);

    // Fills nothing for an empty rectangle.
    void Fill(xcb_drawable_t target, const Rect& r, Rgb colour);
    // Held back while the circles that follow go to the same drawable in
    // the same colour, and sent as one request with them: by the next other
    // request made here, or by SendArcs.
    void Arc(xcb_drawable_t target, const Circle& c, Rgb colour);
    void Copy(xcb_drawable_t from, xcb_drawable_t to, int fromX, int fromY, const Rect& toRect);
    // Of the screen's depth; none (XCB_NONE) when the server has no room for
    // it (BadAlloc), which is said once on stderr, the first time: a server
    // short of memory may have room for it later. Throws Error naming the
    // size and the error on any other failure.
    PixmapHandle NewPixmap(Size size);
    // The circles held back. Needed before a drawable is read or freed, and
    // before a flush.
    void SendArcs() noexcept;

  private:
    friend struct testsupport::Inspection;

    static constexpr std::size_t kMaxColours = 16;  // with a graphics context each
    static constexpr std::size_t kMaxArcs = 64;     // held back at most

    xcb_gcontext_t GcFor(Rgb colour);

    Connection& connection_;
    xcb_window_t window_;
    std::string name_;
    bool toldNoRoom_ = false;
    // One graphics context per colour drawn with, so that drawing never
    // changes one; colours beyond kMaxColours share drawGc_.
    struct ColourGc {
        std::uint32_t Pixel;
        GcHandle Gc;
    };
    std::array<ColourGc, kMaxColours> colourGcs_{};
    std::size_t colourCount_ = 0;
    GcHandle drawGc_;
    GcHandle copyGc_;
    std::optional<std::uint32_t> foreground_;  // as last set on drawGc_
    // Circles held back, all for arcTarget_ in arcColour_, drawn with arcGc_.
    std::array<xcb_arc_t, kMaxArcs> arcs_{};
    std::size_t arcCount_ = 0;
    xcb_drawable_t arcTarget_ = XCB_NONE;
    Rgb arcColour_{};
    xcb_gcontext_t arcGc_ = XCB_NONE;
};

}  // namespace platform::x11
