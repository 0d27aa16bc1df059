// The window's properties for the window manager and the desktop: class,
// protocols, process, sizes, icon and first state, and the caption.
#pragma once

#include <string_view>

#include <xcb/xcb.h>

#include "platform/window_system.h"
#include "platform/x11/connection.h"

namespace platform::x11 {

// Everything a window manager reads when the window is first mapped but the
// caption; the client size is what the window returns to when it is restored.
void SetProperties(const Connection& connection, xcb_window_t window, const WindowDesign& design,
                   Size client);

void SetCaption(const Connection& connection, xcb_window_t window, std::string_view text);

}  // namespace platform::x11
