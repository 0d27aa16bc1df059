// A surface's regions as the compositor takes them, in the surface's
// logical pixels: where it is opaque, which spares the compositor blending
// what lies beneath, and where it takes the pointer's input.
#pragma once

#include <span>
#include <wayland-client.h>

#include "platform/geometry.h"

namespace platform::wayland {

void SetOpaqueRegion(wl_compositor* compositor, wl_surface* surface, const Rect& opaque);
// Empty rectangles add nothing; none at all takes no input.
void SetInputRegion(wl_compositor* compositor, wl_surface* surface, std::span<const Rect> input);

}  // namespace platform::wayland
