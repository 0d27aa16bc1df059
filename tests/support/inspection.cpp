// The read-back of the program's windows, handed to the reader of their
// window system, and their runs with each repaint noted.
#include "tests/support/inspection.h"

#include <chrono>

#include "platform/event_loop.h"
#include "platform/layered_window.h"
#include "platform/wayland/images/surface.h"
#include "platform/wayland/window.h"
#include "platform/x11/surface.h"
#include "platform/x11/window.h"
#include "tests/support/wayland/readback.h"
#include "tests/support/x11/readback.h"

namespace testsupport {
namespace {

// Ends each function below when no cast has matched. It throws and is marked noreturn, which is
// why both Capture overloads may close without a return value.
[[noreturn]] void Unknown() { throw platform::Error("this window system cannot be read back"); }

const platform::LayeredWindow& Layered(const platform::Window& window) {
    const auto* layered = dynamic_cast<const platform::LayeredWindow*>(&window);
    if (layered == nullptr) {
        Unknown();
    }
    return *layered;
}

// The window's steps of a frame, with each repaint's damage noted: what was
// waiting before it, when it left none. A Wayland buffer that is painted
// whole for want of one to catch up from counts as the damage alone.
class NotedRepaints final : public platform::FrameSteps {
  public:
    NotedRepaints(platform::FrameSteps& steps, const platform::LayerDamage& layers,
                  RepaintStatistics& last)
        : steps_(steps), layers_(layers), last_(last) {}
    NotedRepaints(const NotedRepaints&) = delete;
    NotedRepaints& operator=(const NotedRepaints&) = delete;
    ~NotedRepaints() = default;

    void Begin() override { steps_.Begin(); }
    void ApplySize() override { steps_.ApplySize(); }
    bool Repaint() override {
        const RepaintStatistics waiting = Inspection::Waiting(layers_);
        const bool frame = steps_.Repaint();
        if (waiting.Rectangles > 0 && !layers_.Damaged()) {
            last_ = waiting;
        }
        return frame;
    }
    std::chrono::milliseconds HandOver(bool atOnce) override { return steps_.HandOver(atOnce); }

  private:
    platform::FrameSteps& steps_;
    const platform::LayerDamage& layers_;
    RepaintStatistics& last_;
};

// The window whose repaints are being noted, or were last.
struct NotedRun {
    const platform::Window* Window = nullptr;
    RepaintStatistics Last;
};
NotedRun& Noted() {
    static NotedRun run;
    return run;
}

}  // namespace

void Inspection::Run(platform::LayeredWindow& window, platform::EventHandler& handler,
                     RepaintStatistics& last) {
    NotedRepaints steps(window, window.layers_, last);
    window.handler_ = &handler;
    window.loop_.Run(window, steps, handler);
    window.handler_ = nullptr;
}

void Run(platform::Window& window, platform::EventHandler& handler) {
    auto* layered = dynamic_cast<platform::LayeredWindow*>(&window);
    if (layered == nullptr) {
        Unknown();
    }
    Noted() = {&window, {}};
    Inspection::Run(*layered, handler, Noted().Last);
}

// The cast is made on the address, so a window of another type gives null and the next type is
// tried, where a cast on the reference would throw std::bad_cast.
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
    if (Noted().Window != &window) {
        throw platform::Error("the window's repaints are noted only when it runs through Run");
    }
    return Noted().Last;
}

bool Presented(const platform::Window& window) {
    return !Inspection::Layers(Layered(window)).Damaged();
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

std::chrono::nanoseconds CaptionPeriod(const platform::Window& window) {
    return Inspection::CaptionPeriod(Layered(window));
}

}  // namespace testsupport
