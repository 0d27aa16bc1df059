// Handing a painted buffer to its surface: the damage on the grid the
// compositor reads right, the viewport or the buffer scale, the attach.
#include "platform/wayland/buffers/buffered_surface.h"

namespace platform::wayland {

BufferedSurface::BufferedSurface(const Connection& connection, wl_surface* surface,
                                 BufferPool& pool)
    : connection_(connection), surface_(surface), pool_(pool) {}

// The buffer keeps exact track of what changed; the compositor is told of
// it as far as its reading of the buffer can reach.
void BufferedSurface::Hand(Buffer& buffer, Size logical, DeviceScale scale) {
    const Rect bounds = buffer.Pixels.Bounds();
    damage_.Clear();
    for (const Rect& r : changes_.Rects()) {
        damage_.Add(scale.DamageOf(r, logical), bounds);
    }
    for (const Rect& r : damage_.Rects()) {
        wl_surface_damage_buffer(surface_, r.X, r.Y, r.W, r.H);
    }
    ShowAt(logical, scale);
    wl_surface_attach(surface_, buffer.Proxy.get(), 0, 0);
    pool_.Submitted(buffer, changes_);
}

// A scale worked out from an output's sizes can turn whole, or fractional
// again, as the window moves: the viewport is made when first needed, and
// left without a destination while the buffer scale does the work.
void BufferedSurface::ShowAt(Size logical, DeviceScale scale) {
    if (scale.Viewported && !viewport_) {
        viewport_.reset(wp_viewporter_get_viewport(connection_.Viewporter(), surface_));
    }
    const Size destination = scale.Viewported ? logical : Size{-1, -1};
    if (viewport_ && toldDestination_ != destination) {
        wp_viewport_set_destination(viewport_.get(), destination.W, destination.H);
        toldDestination_ = destination;
    }
    if (toldScale_ != scale.BufferScale()) {
        toldScale_ = scale.BufferScale();
        wl_surface_set_buffer_scale(surface_, toldScale_);
    }
}

}  // namespace platform::wayland
