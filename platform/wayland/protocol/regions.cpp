// Setting a surface's regions.
#include "platform/wayland/protocol/regions.h"

#include "platform/wayland/protocol/proxy.h"

namespace platform::wayland {

void SetOpaqueRegion(wl_compositor* compositor, wl_surface* surface, const Rect& opaque) {
    const Owned<wl_region> region(wl_compositor_create_region(compositor));
    wl_region_add(region.get(), opaque.X, opaque.Y, opaque.W, opaque.H);
    wl_surface_set_opaque_region(surface, region.get());
}

void SetInputRegion(wl_compositor* compositor, wl_surface* surface, std::span<const Rect> input) {
    const Owned<wl_region> region(wl_compositor_create_region(compositor));
    for (const Rect& r : input) {
        if (!r.Empty()) {
            wl_region_add(region.get(), r.X, r.Y, r.W, r.H);
        }
    }
    wl_surface_set_input_region(surface, region.get());
}

}  // namespace platform::wayland
