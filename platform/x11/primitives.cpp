// The drawing requests, each in the 16-bit terms of the protocol.
#include "platform/x11/primitives.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/x11/errors.h"

namespace platform::x11 {
namespace {

GcHandle NewGc(Connection& connection, xcb_window_t window) {
    xcb_connection_t* c = connection.Get();
    // Copies and fills must not flood the queue with NoExpose events.
    const std::uint32_t values[] = {0 /* thin lines */, 0 /* no graphics exposures */};
    const xcb_gcontext_t gc = xcb_generate_id(c);
    connection.Expect(
        xcb_create_gc_checked(c, gc, window, XCB_GC_LINE_WIDTH | XCB_GC_GRAPHICS_EXPOSURES, values),
        "could not create graphics context");
    return {c, gc};
}

}  // namespace

Primitives::Primitives(Connection& connection, xcb_window_t window, std::string name)
    : connection_(connection),
      window_(window),
      name_(std::move(name)),
      drawGc_(NewGc(connection, window)),
      copyGc_(NewGc(connection, window)) {}

// A colour's own context is made the first time it is drawn with; it is not
// checked, as a failure would show as an X error like any other.
xcb_gcontext_t Primitives::GcFor(Rgb colour) {
    const std::uint32_t pixel = connection_.ScreenColours().Pixel(colour);
    for (std::size_t i = 0; i < colourCount_; ++i) {
        if (colourGcs_[i].Pixel == pixel) {
            return colourGcs_[i].Gc.Get();
        }
    }
    xcb_connection_t* c = connection_.Get();
    if (colourCount_ == kMaxColours) {
        if (foreground_ != pixel) {
            xcb_change_gc(c, drawGc_.Get(), XCB_GC_FOREGROUND, &pixel);
            foreground_ = pixel;
        }
        return drawGc_.Get();
    }
    const std::uint32_t values[] = {pixel, 0 /* thin lines */, 0 /* no graphics exposures */};
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window_, XCB_GC_FOREGROUND | XCB_GC_LINE_WIDTH | XCB_GC_GRAPHICS_EXPOSURES,
                  values);
    colourGcs_[colourCount_++] = {pixel, GcHandle(c, gc)};
    return gc;
}

void Primitives::Fill(xcb_drawable_t target, const Rect& r, Rgb colour) {
    if (r.Empty()) {
        return;
    }
    SendArcs();
    const xcb_rectangle_t rect = {static_cast<std::int16_t>(r.X), static_cast<std::int16_t>(r.Y),
                                  static_cast<std::uint16_t>(r.W), static_cast<std::uint16_t>(r.H)};
    xcb_poly_fill_rectangle(connection_.Get(), target, GcFor(colour), 1, &rect);
}

// The arcs of one request are drawn in order, so circles erased and drawn
// in one request leave exactly the pixels they would one by one. The colour's
// graphics context is found here, where a colour taken from the colormap can
// fail, so that sending the arcs cannot: a destructor sends them.
void Primitives::Arc(xcb_drawable_t target, const Circle& c, Rgb colour) {
    if (arcCount_ > 0 && (target != arcTarget_ || colour != arcColour_ || arcCount_ == kMaxArcs)) {
        SendArcs();
    }
    if (arcCount_ == 0) {
        // After the arcs held back: past kMaxColours this changes drawGc_.
        arcGc_ = GcFor(colour);
    }
    arcTarget_ = target;
    arcColour_ = colour;
    arcs_[arcCount_++] = {static_cast<std::int16_t>(c.Left),
                          static_cast<std::int16_t>(c.Top),
                          static_cast<std::uint16_t>(c.Diameter),
                          static_cast<std::uint16_t>(c.Diameter),
                          0,
                          360 * 64 /* full turn */};
}

void Primitives::SendArcs() noexcept {
    if (arcCount_ == 0) {
        return;
    }
    xcb_poly_arc(connection_.Get(), arcTarget_, arcGc_, static_cast<std::uint32_t>(arcCount_),
                 arcs_.data());
    arcCount_ = 0;
}

void Primitives::Copy(xcb_drawable_t from, xcb_drawable_t to, int fromX, int fromY,
                      const Rect& toRect) {
    SendArcs();
    xcb_copy_area(connection_.Get(), from, to, copyGc_.Get(), static_cast<std::int16_t>(fromX),
                  static_cast<std::int16_t>(fromY), static_cast<std::int16_t>(toRect.X),
                  static_cast<std::int16_t>(toRect.Y), static_cast<std::uint16_t>(toRect.W),
                  static_cast<std::uint16_t>(toRect.H));
}

PixmapHandle Primitives::NewPixmap(Size size) {
    const auto [width, height] = size;
    SendArcs();
    xcb_connection_t* c = connection_.Get();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    const auto cookie = xcb_create_pixmap_checked(c, connection_.Depth(), pixmap, window_,
                                                  static_cast<std::uint16_t>(width),
                                                  static_cast<std::uint16_t>(height));
    if (const ErrorReply error = connection_.Check(cookie)) {
        const std::string failure = "could not create pixmap of " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels (" + DescribeError(*error) +
                                    ")";
        if (error->error_code != XCB_ALLOC) {
            throw Error(failure);
        }
        if (!toldNoRoom_) {
            toldNoRoom_ = true;
            static_cast<void>(std::fprintf(
                stderr, "%s: %s; the surfaces keep their size until the server has room\n",
                name_.c_str(), failure.c_str()));
        }
        return {};
    }
    connection_.ThrowIfLost();
    return {c, pixmap};
}

}  // namespace platform::x11
