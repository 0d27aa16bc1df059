// The composition of a window's layers into its shared-memory buffers and
// the hand-over of each to the window's surface with only what changed
// damaged; the window commits the surface.
#pragma once

#include <utility>
#include <wayland-client.h>

#include "platform/damage.h"
#include "platform/geometry.h"
#include "platform/layers.h"
#include "platform/wayland/buffers/shm_pool.h"
#include "platform/wayland/images/pixel_image.h"
#include "platform/wayland/protocol/connection.h"
#include "platform/wayland/protocol/proxy.h"

namespace platform::wayland {

class Composer final : private Painter {
  public:
    // With a viewport, the buffer, in the output's pixels, is shown at the
    // logical size; without one, it goes with a whole buffer scale, the
    // first given here.
    Composer(const Connection& connection, wl_surface* surface, BufferPool& buffers,
             LayerStack& layers, bool viewport, int wholeScale);
    Composer(const Composer&) = delete;
    Composer& operator=(const Composer&) = delete;
    ~Composer() = default;

    enum class Result {
        Nothing,   // nothing changed
        Attached,  // a buffer with what changed is attached, for the next commit
        NoBuffer,  // the compositor holds every buffer; the changes wait
    };
    // Composes what changed into a buffer that the compositor does not hold
    // and attaches it to the surface, shown at the logical size (without a
    // viewport, at the whole scale). Throws Error when a buffer cannot be
    // made.
    Result Compose(std::pair<int, int> logical, int wholeScale);

  private:
    // The painter, into the buffer being made; what it paints is what changed.
    void Fill(const Rect& to, Rgb colour) override;
    void Copy(const Layer& from, int fromX, int fromY, const Rect& to) override;

    wl_surface* surface_;
    BufferPool& buffers_;
    LayerStack& layers_;
    Owned<wp_viewport> viewport_;
    int committedScale_;                          // the buffer scale the compositor was last told
    std::pair<int, int> committedDestination_{};  // the viewport's, likewise
    const PixelSpan* target_ = nullptr;           // of the repaint under way
    DamageList changes_;                          // painted by the repaint under way
};

}  // namespace platform::wayland
