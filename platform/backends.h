// The window systems the program can open its window on.
#pragma once

#include <memory>

#include "platform/window_system.h"

namespace platform {

// Opens a window on the X display that DISPLAY names. Throws Error, naming
// the display, when there is none to be had.
std::unique_ptr<Window> OpenX11Window(const WindowDesign& design);

}  // namespace platform
