// A surface fed from a pool of shared-memory buffers at a scale: each buffer
// it attaches is painted where it differs from the one handed over last,
// damaged just there on the grid the compositor reads right, and shown at
// the surface's logical size, through a viewport or with a whole buffer
// scale. What it told the compositor of the way it is shown is kept, so
// that each change is said once. Whoever owns the surface commits it.
#pragma once

#include <concepts>
#include <wayland-client.h>

#include "platform/damage.h"
#include "platform/geometry.h"
#include "platform/wayland/buffers/shm_pool.h"
#include "platform/wayland/images/device_scale.h"
#include "platform/wayland/images/pixel_span.h"
#include "platform/wayland/protocol/connection.h"
#include "platform/wayland/protocol/proxy.h"

namespace platform::wayland {

// Paints into a buffer's pixels and adds what it painted to the changes.
// The pixels show the buffer handed over last where caughtUp; otherwise
// they may show anything, and everything is to be painted.
template <class F>
concept BufferPainting = std::invocable<F&, const PixelSpan&, bool, DamageList&>;

class BufferedSurface {
  public:
    // The surface and the pool are the caller's and outlive this one. How
    // the buffers are shown is told with the first buffer.
    BufferedSurface(const Connection& connection, wl_surface* surface, BufferPool& pool);
    BufferedSurface(const BufferedSurface&) = delete;
    BufferedSurface& operator=(const BufferedSurface&) = delete;
    ~BufferedSurface() = default;

    enum class Result {
        Nothing,   // nothing changed
        Attached,  // a buffer with what changed is attached, for the next commit
        NoBuffer,  // the pool's buffers are all held by the compositor; the changes wait
    };
    enum class Unchanged { Skipped, Attached };  // a buffer in which the paint changed nothing

    // Paints a buffer of the size, in device pixels, that the compositor
    // does not hold, and attaches it with what changed damaged, shown at
    // the logical size at the scale. Throws Error when a buffer cannot be
    // made.
    template <BufferPainting Paint>
    Result Attach(Size size, Size logical, DeviceScale scale, Paint paint,
                  Unchanged unchanged = Unchanged::Skipped) {
        Buffer* buffer = pool_.Acquire(size);
        if (buffer == nullptr) {
            return Result::NoBuffer;
        }
        const bool caughtUp = pool_.CatchUp(*buffer);
        changes_.Clear();
        paint(buffer->Pixels, caughtUp, changes_);
        if (changes_.Empty() && unchanged == Unchanged::Skipped) {
            return Result::Nothing;
        }
        Hand(*buffer, logical, scale);
        return Result::Attached;
    }

  private:
    void Hand(Buffer& buffer, Size logical, DeviceScale scale);
    // Tells the compositor how the next buffer is shown, where that changed.
    void ShowAt(Size logical, DeviceScale scale);

    const Connection& connection_;
    wl_surface* surface_;
    BufferPool& pool_;
    Owned<wp_viewport> viewport_;
    int toldScale_ = 1;  // the buffer scale the compositor was last told
    // The viewport's, likewise; (-1, -1) is none, the buffer's own size.
    Size toldDestination_{-1, -1};
    DamageList changes_;  // painted into the buffer being handed over
    DamageList damage_;   // told to the compositor: changes_ on the logical grid
};

}  // namespace platform::wayland
