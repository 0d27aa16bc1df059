// Reading the program's window and surfaces back, and what the window's last
// repaint cost, on whichever window system they are: for tests and
// screenshots only, kept out of the program and of its interface.
#pragma once

#include <chrono>

#include "platform/layered_window.h"
#include "platform/layers.h"
#include "platform/window_system.h"
#include "tests/support/image.h"

namespace testsupport {

// What only the tests and benchmarks reach inside the window.
struct WindowInspection {
    static void SetCaptionPeriod(platform::LayeredWindow& window, std::chrono::nanoseconds period);
    static std::chrono::nanoseconds CaptionPeriod(const platform::LayeredWindow& window);
};

// The client area as the window shows it now (slow). Throws platform::Error
// for a window that cannot be read back as it is laid out.
Image Capture(const platform::Window& window);
// The inner image of a surface as it is now (slow).
Image Capture(const platform::Surface& surface);
platform::RepaintStatistics LastRepaint(const platform::Window& window);
// Whether the window shows everything drawn on its surfaces: X repaints
// every frame; on Wayland what is drawn waits for the compositor to ask for
// the next frame.
bool Presented(const platform::Window& window);
// A round trip on the window's own connection: the server has acted on every
// request the window sent before, and the window has every event the server
// sent before read, to be handled in its next frame.
void RoundTrip(const platform::Window& window);
// Hands the window's caption to the window system at most once a period from
// now on; zero hands over every change at once, as a window would that
// keeps no pace (for the benchmark's comparison).
void SetCaptionPeriod(platform::Window& window, std::chrono::nanoseconds period);
// The period the window keeps now.
std::chrono::nanoseconds CaptionPeriod(const platform::Window& window);

}  // namespace testsupport
