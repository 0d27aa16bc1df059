// Reading a window or a surface back, and what the last repaint cost: for
// tests and screenshots only, kept out of the program's interface. Each
// window system's window and surface also derive from the inspectable
// classes here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/window_system.h"

namespace platform {

// A read-back copy of pixels, row by row from the top-left.
struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<Rgb> Pixels;

    Rgb At(int x, int y) const {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                      static_cast<std::size_t>(x)];
    }
};

// What the last repaint of the window cost, to check that a frame repaints
// only around what changed.
struct RepaintStatistics {
    int Rectangles = 0;
    std::int64_t Pixels = 0;
};

class InspectableWindow {
  public:
    virtual Image CaptureClient() const = 0;
    virtual RepaintStatistics LastRepaintStatistics() const = 0;

  protected:
    ~InspectableWindow() = default;
};

class InspectableSurface {
  public:
    virtual Image CaptureInner() const = 0;

  protected:
    ~InspectableSurface() = default;
};

// The client area as the window shows it (slow). Throws Error for a window
// that cannot be read back.
Image Capture(const Window& window);
// The inner image of a surface as it is now (slow).
Image Capture(const Surface& surface);
RepaintStatistics LastRepaint(const Window& window);

}  // namespace platform
