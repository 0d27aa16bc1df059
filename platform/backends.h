// The window systems the program can open its window on.
#pragma once

#include <memory>
#include <string>

#include "platform/window_system.h"

namespace platform {

// Opens a window on the X display that DISPLAY names. Throws Error, naming
// the display, when there is none to be had.
std::unique_ptr<Window> OpenX11Window(const WindowDesign& design, Clock& clock);

// Opens a window on the Wayland compositor that WAYLAND_DISPLAY (or the
// default socket) names; nullptr, with the reason in problem, when no
// compositor answers. Throws Error when one answers but the window cannot be
// had.
std::unique_ptr<Window> OpenWaylandWindow(const WindowDesign& design, Clock& clock,
                                          std::string& problem);

}  // namespace platform
