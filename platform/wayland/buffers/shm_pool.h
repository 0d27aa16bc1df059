// The window's buffers in shared memory (wl_shm), of the window's size: two
// in the normal case, and a third only while the compositor holds both. Each
// is busy from the commit that hands it to the compositor until the
// compositor releases it, and nothing is drawn into a busy buffer; a free
// one is brought up to date with what it missed before it is used again. A
// buffer of another size goes as soon as it is free, and one not used for a
// while is given back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <wayland-client.h>

#include "platform/clock.h"
#include "platform/damage.h"
#include "platform/wayland/buffers/shared_memory.h"
#include "platform/wayland/buffers/shm_sizes.h"
#include "platform/wayland/images/pixel_span.h"
#include "platform/wayland/protocol/connection.h"

namespace testsupport {
struct Inspection;
}

namespace platform::wayland {

// Its listener holds its address: it stays where it was made.
struct Buffer {
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() = default;

    // The compositor's buffer goes before the program's mapping.
    Mapping Memory;
    Owned<wl_buffer> Proxy;
    PixelSpan Pixels;  // in Memory
    bool Busy = false;
    DamageList Missed;  // what changed since it was last painted: all of it, at first
    double Used = 0;    // seconds on the pool's clock: when made or last handed over
};

// A buffer of one transparent pixel (ARGB8888), for a surface that shows
// nothing and is there for the input it takes, shown at any size through a
// viewport. Throws Error when it cannot be made.
Owned<wl_buffer> TransparentPixel(const Connection& connection);

class BufferPool {
  public:
    static constexpr std::size_t kMaxBuffers = 3;  // two, and one while the compositor holds both
    static constexpr double kIdleSeconds = 1.0;    // a buffer not used this long is given back

    // Buffers age by the clock.
    BufferPool(const Connection& connection, Clock& clock)
        : connection_(connection), clock_(clock) {}
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;
    ~BufferPool() = default;

    // A buffer of the size that the compositor does not hold: of those, the
    // one handed over most recently, which misses the least; made if there
    // is none. nullptr when the compositor holds every buffer the pool may
    // have. Gives back the free buffers of other sizes, and those not used
    // for kIdleSeconds but the one returned and the one handed over last.
    Buffer* Acquire(Size size);
    // The buffer is handed to the compositor with the changes painted into
    // it; every other buffer has missed them.
    void Submitted(Buffer& buffer, const DamageList& changes);
    // Brings a buffer up to date by copying what it missed from the one
    // handed over last, which shows everything up to now; false when there
    // is none to copy from and the buffer must be painted all over.
    bool CatchUp(Buffer& buffer) const;

  private:
    friend struct testsupport::Inspection;

    // The buffers there are, and their bytes.
    std::size_t Count() const;
    std::size_t Bytes() const;
    void GiveBack(std::unique_ptr<Buffer>& buffer);
    std::unique_ptr<Buffer> Make(Size size) const;

    const Connection& connection_;
    Clock& clock_;
    std::array<std::unique_ptr<Buffer>, kMaxBuffers> buffers_;
    const Buffer* latest_ = nullptr;
};

}  // namespace platform::wayland
