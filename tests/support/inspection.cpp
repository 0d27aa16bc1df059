// The read-back of the program's windows, handed to the reader of their
// window system.
#include "tests/support/inspection.h"

#include "platform/layered_window.h"
#include "platform/wayland/images/surface.h"
#include "platform/wayland/window.h"
#include "platform/x11/surface.h"
#include "platform/x11/window.h"
#include "tests/support/wayland/readback.h"
#include "tests/support/x11/readback.h"

namespace testsupport {
namespace {

[[noreturn]] void Unknown() { throw platform::Error("this window system cannot be read back"); }

}  // namespace

Image Capture(const platform::Window& window) {
    if (const auto* x = dynamic_cast<const platform::x11::X11Window*>(&window)) {
        return x11::CaptureClient(*x);
    }
    if (const auto* wayland = dynamic_cast<const platform::wayland::WaylandWindow*>(&window)) {
        return wayland::CaptureClient(*wayland);
    }
    Unknown();
}

Image Capture(const platform::Surface& surface) {
    if (const auto* x = dynamic_cast<const platform::x11::X11Surface*>(&surface)) {
        return x11::CaptureInner(*x);
    }
    if (const auto* wayland = dynamic_cast<const platform::wayland::WaylandSurface*>(&surface)) {
        return wayland::CaptureInner(*wayland);
    }
    Unknown();
}

RepaintStatistics LastRepaint(const platform::Window& window) {
    const auto* layered = dynamic_cast<const platform::LayeredWindow*>(&window);
    if (layered == nullptr) {
        Unknown();
    }
    return Inspection::LastRepaint(Inspection::Layers(*layered));
}

bool Presented(const platform::Window& window) {
    const auto* layered = dynamic_cast<const platform::LayeredWindow*>(&window);
    if (layered == nullptr) {
        Unknown();
    }
    return !Inspection::Layers(*layered).Damaged();
}

void RoundTrip(const platform::Window& window) {
    if (const auto* x = dynamic_cast<const platform::x11::X11Window*>(&window)) {
        x11::RoundTrip(*x);
        return;
    }
    if (const auto* wayland = dynamic_cast<const platform::wayland::WaylandWindow*>(&window)) {
        Inspection::Connection(*wayland).Roundtrip();
        return;
    }
    Unknown();
}

}  // namespace testsupport
