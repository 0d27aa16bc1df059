// The drawing requests, each in the 16-bit terms of the protocol.
#include "platform/x11/primitives.h"

#include <string>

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

Primitives::Primitives(Connection& connection, xcb_window_t window)
    : connection_(connection),
      window_(window),
      drawGc_(NewGc(connection, window)),
      copyGc_(NewGc(connection, window)) {}

void Primitives::SetForeground(Rgb colour) {
    const std::uint32_t pixel = connection_.ScreenColours().Pixel(colour);
    if (foreground_ != pixel) {
        xcb_change_gc(connection_.Get(), drawGc_.Get(), XCB_GC_FOREGROUND, &pixel);
        foreground_ = pixel;
    }
}

void Primitives::Fill(xcb_drawable_t target, const Rect& r, Rgb colour) {
    if (r.Empty()) {
        return;
    }
    SetForeground(colour);
    const xcb_rectangle_t rect = {static_cast<std::int16_t>(r.X), static_cast<std::int16_t>(r.Y),
                                  static_cast<std::uint16_t>(r.W), static_cast<std::uint16_t>(r.H)};
    xcb_poly_fill_rectangle(connection_.Get(), target, drawGc_.Get(), 1, &rect);
}

void Primitives::Arc(xcb_drawable_t target, const Circle& c, Rgb colour) {
    SetForeground(colour);
    const xcb_arc_t arc = {static_cast<std::int16_t>(c.Left),
                           static_cast<std::int16_t>(c.Top),
                           static_cast<std::uint16_t>(c.Diameter),
                           static_cast<std::uint16_t>(c.Diameter),
                           0,
                           360 * 64 /* full turn */};
    xcb_poly_arc(connection_.Get(), target, drawGc_.Get(), 1, &arc);
}

void Primitives::Copy(xcb_drawable_t from, xcb_drawable_t to, int fromX, int fromY,
                      const Rect& toRect) {
    xcb_copy_area(connection_.Get(), from, to, copyGc_.Get(), static_cast<std::int16_t>(fromX),
                  static_cast<std::int16_t>(fromY), static_cast<std::int16_t>(toRect.X),
                  static_cast<std::int16_t>(toRect.Y), static_cast<std::uint16_t>(toRect.W),
                  static_cast<std::uint16_t>(toRect.H));
}

PixmapHandle Primitives::NewPixmap(int width, int height) {
    xcb_connection_t* c = connection_.Get();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    const auto cookie = xcb_create_pixmap_checked(c, connection_.Depth(), pixmap, window_,
                                                  static_cast<std::uint16_t>(width),
                                                  static_cast<std::uint16_t>(height));
    if (const ErrorReply error = connection_.Check(cookie)) {
        throw Error("could not create pixmap of " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels (X error " +
                    std::to_string(error->error_code) + ")");
    }
    connection_.ThrowIfLost();
    return {c, pixmap};
}

}  // namespace platform::x11
