// Reading back what the program's Wayland window shows and its surfaces
// hold: the window from the buffer it handed to the compositor last, the
// surfaces from their images, all in the program's own memory.
#pragma once

#include "platform/wayland/images/pixel_span.h"
#include "platform/wayland/images/surface.h"
#include "platform/wayland/window.h"
#include "tests/support/image.h"

namespace testsupport::wayland {

Image ToImage(const platform::wayland::PixelSpan& pixels);
// Throws platform::Error while the window has not been shown at the size laid
// out.
Image CaptureClient(const platform::wayland::WaylandWindow& window);
Image CaptureInner(const platform::wayland::WaylandSurface& surface);

}  // namespace testsupport::wayland
