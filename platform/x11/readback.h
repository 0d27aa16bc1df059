// Reading pixels back from the server: the one decoder of X images, for the
// program's inspection and for the tests' own look at other windows.
#pragma once

#include <xcb/xcb.h>

#include "platform/inspection.h"
#include "platform/x11/colours.h"
#include "platform/x11/connection.h"

namespace platform::x11 {

// A width x height image of drawable from its top-left, in any pixel layout
// the server uses. Throws Error when the server refuses, or for a layout
// libxcb-image does not know.
Image ReadImage(xcb_connection_t* connection, xcb_drawable_t drawable, int width, int height,
                const Colours& colours);

// The same on the program's connection: a refusal that comes from a lost
// connection says so.
Image ReadImage(const Connection& connection, xcb_drawable_t drawable, int width, int height);

}  // namespace platform::x11
