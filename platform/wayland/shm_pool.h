// The window's buffers in shared memory (wl_shm): up to three of the window's
// size. Each is busy from the commit that hands it to the compositor until
// the compositor releases it, and nothing is drawn into a busy buffer; a free
// one is brought up to date with what it missed before it is used again.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <wayland-client.h>

#include "platform/damage.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/pixel_image.h"

namespace platform::wayland {

struct Buffer {
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer();

    Owned<wl_buffer> Proxy;
    void* Memory = nullptr;
    std::size_t Bytes = 0;
    PixelSpan Pixels;
    bool Busy = false;
    bool Blank = true;  // never painted: it needs painting all over
    DamageList Missed;  // what changed in the window since it was last painted
};

class BufferPool {
  public:
    static constexpr std::size_t kBuffers = 3;

    explicit BufferPool(const Connection& connection) : connection_(connection) {}

    // A buffer of the size that the compositor does not hold, made if need
    // be; nullptr when the compositor holds all of them.
    Buffer* Acquire(int width, int height);
    // The buffer is handed to the compositor with the changes painted into
    // it; every other buffer has missed them.
    void Submitted(Buffer& buffer, const DamageList& changes);
    // Brings a buffer up to date by copying what it missed from the one
    // handed over last, which shows everything up to now; false when there
    // is none to copy from and the buffer must be painted all over.
    bool CatchUp(Buffer& buffer) const;
    // The buffer handed over last, if any.
    const Buffer* Latest() const { return latest_; }

  private:
    std::unique_ptr<Buffer> Make(int width, int height) const;

    const Connection& connection_;
    std::array<std::unique_ptr<Buffer>, kBuffers> buffers_;
    const Buffer* latest_ = nullptr;
};

}  // namespace platform::wayland
