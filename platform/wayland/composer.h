// The composition of a window's layers into its shared-memory buffers and
// the hand-over of each to the window's surface with only what changed
// damaged; the window commits the surface. The surface spans the whole
// window: rows above the layers, under the title bar where the program
// draws one, show the window's background.
#pragma once

#include <wayland-client.h>

#include "platform/damage.h"
#include "platform/geometry.h"
#include "platform/layers.h"
#include "platform/wayland/buffers/buffered_surface.h"
#include "platform/wayland/buffers/shm_pool.h"
#include "platform/wayland/images/device_scale.h"
#include "platform/wayland/images/pixel_span.h"
#include "platform/wayland/images/surface.h"
#include "platform/wayland/protocol/connection.h"

namespace platform::wayland {

class Composer final : private Painter<SurfaceImage> {
  public:
    Composer(const Connection& connection, wl_surface* surface, BufferPool& buffers,
             LayerStack<SurfaceImage>& layers);
    Composer(const Composer&) = delete;
    Composer& operator=(const Composer&) = delete;
    ~Composer() = default;

    using Result = BufferedSurface::Result;
    // Composes what changed into a buffer that the compositor does not hold,
    // the layers below the given device rows, and attaches it to the
    // surface, shown at the logical size at the scale. Throws Error when a
    // buffer cannot be made.
    Result Compose(int rowsAbove, Size logical, DeviceScale scale);

  private:
    // The painter, into the buffer being made; what it paints is what changed.
    void Fill(const Rect& to, Rgb colour) override;
    void Copy(const SurfaceImage& from, int fromX, int fromY, const Rect& to) override;
    // A rectangle of the layers' in the buffer, clipped to the layers.
    Rect InBuffer(const Rect& r) const;

    LayerStack<SurfaceImage>& layers_;
    BufferedSurface surface_;
    const PixelSpan* target_ = nullptr;  // of the repaint under way
    DamageList* changes_ = nullptr;      // likewise
    int top_ = 0;                        // the rows above the layers, as of the last repaint
};

}  // namespace platform::wayland
