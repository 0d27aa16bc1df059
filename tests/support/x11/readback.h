// Reading pixels back from an X server: the one decoder of X images, for the
// program's window and surfaces and for the tests' own look at other windows.
#pragma once

#include <xcb/xcb.h>

#include "platform/x11/colours.h"
#include "platform/x11/surface.h"
#include "platform/x11/window.h"
#include "tests/support/image.h"

namespace testsupport::x11 {

// A width x height image of drawable from its top-left, in any pixel layout
// the server uses. Throws platform::Error when the server refuses, or for a
// layout libxcb-image does not know.
Image ReadImage(xcb_connection_t* connection, xcb_drawable_t drawable, int width, int height,
                const platform::x11::Colours& colours);

// The client area at the size laid out. Throws platform::Error, saying why,
// when the server has the window unmapped or smaller.
Image CaptureClient(const platform::x11::X11Window& window);
// The surface's pixmap, with every circle drawn on it sent first.
Image CaptureInner(const platform::x11::X11Surface& surface);
void RoundTrip(const platform::x11::X11Window& window);

}  // namespace testsupport::x11
