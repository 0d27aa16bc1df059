// The composition of a window's layers into its shared-memory buffers and
// the hand-over of each to the window's surface with only what changed
// damaged; the window commits the surface.
#pragma once

#include <wayland-client.h>

#include "platform/damage.h"
#include "platform/geometry.h"
#include "platform/layers.h"
#include "platform/wayland/buffers/shm_pool.h"
#include "platform/wayland/images/pixel_span.h"
#include "platform/wayland/images/surface.h"
#include "platform/wayland/protocol/connection.h"
#include "platform/wayland/protocol/proxy.h"

namespace platform::wayland {

class Composer final : private Painter<SurfaceImage> {
  public:
    // With a viewport, the buffer, in the output's pixels, is shown at the
    // logical size; without one, it goes with a whole buffer scale. The
    // first way and scale (in 120ths) are given here.
    Composer(const Connection& connection, wl_surface* surface, BufferPool& buffers,
             LayerStack<SurfaceImage>& layers, bool viewported, int scale);
    Composer(const Composer&) = delete;
    Composer& operator=(const Composer&) = delete;
    ~Composer() = default;

    enum class Result {
        Nothing,   // nothing changed
        Attached,  // a buffer with what changed is attached, for the next commit
        NoBuffer,  // the compositor holds every buffer; the changes wait
    };
    // Composes what changed into a buffer that the compositor does not hold
    // and attaches it to the surface, shown at the logical size at the scale
    // (in 120ths): viewported, through the viewport, otherwise with the whole
    // scale as the buffer scale. Throws Error when a buffer cannot be made.
    Result Compose(Size logical, int scale, bool viewported);

  private:
    // The painter, into the buffer being made; what it paints is what changed.
    void Fill(const Rect& to, Rgb colour) override;
    void Copy(const SurfaceImage& from, int fromX, int fromY, const Rect& to) override;
    // Tells the compositor how the next buffer is shown, where that changed.
    void ShowAt(Size logical, int scale, bool viewported);

    const Connection& connection_;
    wl_surface* surface_;
    BufferPool& buffers_;
    LayerStack<SurfaceImage>& layers_;
    Owned<wp_viewport> viewport_;
    int committedScale_ = 1;  // the buffer scale the compositor was last told
    // The viewport's, likewise; (-1, -1) is none, the buffer's own size.
    Size committedDestination_{-1, -1};
    const PixelSpan* target_ = nullptr;  // of the repaint under way
    DamageList changes_;                 // painted by the repaint under way
    DamageList damage_;                  // told to the compositor: changes_ on the logical grid
};

}  // namespace platform::wayland
