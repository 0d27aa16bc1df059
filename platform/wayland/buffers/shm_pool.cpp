// Making, handing over and catching up the window's shared-memory buffers.
#include "platform/wayland/buffers/shm_pool.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/wayland/buffers/shared_memory.h"
#include "platform/window_system.h"

namespace platform::wayland {
namespace {

void Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->Busy = false; }
constexpr wl_buffer_listener kBufferListener{Released};

}  // namespace

Owned<wl_buffer> TransparentPixel(const Connection& connection) {
    // A new file reads as zeros: a pixel of no colour, wholly transparent.
    const SharedMemory shared = MakeSharedMemory("gravity-input", kBytesPerPixel);
    if (shared.Memory.Get() == nullptr) {
        throw Error(std::string("could not make a buffer of one pixel: ") + shared.Failed + ": " +
                    std::strerror(errno));
    }
    const Owned<wl_shm_pool> pool(
        wl_shm_create_pool(connection.Shm(), shared.File.Get(), kBytesPerPixel));
    return Owned<wl_buffer>(
        wl_shm_pool_create_buffer(pool.get(), 0, 1, 1, kBytesPerPixel, WL_SHM_FORMAT_ARGB8888));
}

void BufferPool::GiveBack(std::unique_ptr<Buffer>& buffer) {
    if (buffer.get() == latest_) {
        latest_ = nullptr;
    }
    buffer.reset();
}

Buffer* BufferPool::Acquire(Size size) {
    const double now = clock_.Seconds();
    const auto fits = [&](const Buffer& b) {
        return b.Pixels.Width == size.W && b.Pixels.Height == size.H;
    };
    Buffer* chosen = nullptr;
    for (auto& b : buffers_) {
        if (!b || b->Busy) {
            continue;
        }
        if (!fits(*b)) {
            GiveBack(b);
        } else if (chosen == nullptr || b->Used > chosen->Used) {
            chosen = b.get();
        }
    }
    for (auto& b : buffers_) {
        if (b && !b->Busy && b.get() != chosen && b.get() != latest_ &&
            now - b->Used >= kIdleSeconds) {
            GiveBack(b);
        }
    }
    if (chosen != nullptr) {
        return chosen;
    }
    for (auto& b : buffers_) {
        if (!b) {
            b = Make(size);
            b->Used = now;
            return b.get();
        }
    }
    return nullptr;
}

void BufferPool::Submitted(Buffer& buffer, const DamageList& changes) {
    for (const auto& b : buffers_) {
        if (b && b.get() != &buffer) {
            for (const Rect& r : changes.Rects()) {
                b->Missed.Add(r, b->Pixels.Bounds());
            }
        }
    }
    buffer.Missed.Clear();
    buffer.Busy = true;
    buffer.Used = clock_.Seconds();
    latest_ = &buffer;
}

bool BufferPool::CatchUp(Buffer& buffer) const {
    if (latest_ == &buffer) {
        return true;
    }
    const bool comparable = latest_ != nullptr && latest_->Pixels.Width == buffer.Pixels.Width &&
                            latest_->Pixels.Height == buffer.Pixels.Height;
    if (!comparable) {
        return buffer.Missed.Empty();
    }
    for (const Rect& r : buffer.Missed.Rects()) {
        buffer.Pixels.Copy(latest_->Pixels, r.X, r.Y, r);
    }
    buffer.Missed.Clear();
    return true;
}

std::size_t BufferPool::Count() const {
    return static_cast<std::size_t>(std::count_if(buffers_.begin(), buffers_.end(),
                                                  [](const auto& b) { return b != nullptr; }));
}

std::size_t BufferPool::Bytes() const {
    std::size_t bytes = 0;
    for (const auto& b : buffers_) {
        bytes += b ? b->Memory.Bytes() : 0;
    }
    return bytes;
}

std::unique_ptr<Buffer> BufferPool::Make(Size size) const {
    const std::string failed = "could not make a window buffer of " + std::to_string(size.W) +
                               " x " + std::to_string(size.H) + " pixels: ";
    const std::optional<ShmLayout> layout = LayoutOf(size);
    if (!layout) {
        throw Error(failed + "larger than wl_shm allows");
    }
    SharedMemory shared =
        MakeSharedMemory("gravity-window", static_cast<std::size_t>(layout->Bytes));
    if (shared.Memory.Get() == nullptr) {
        throw Error(failed + shared.Failed + ": " + std::strerror(errno));
    }
    auto buffer = std::make_unique<Buffer>();
    buffer->Pixels = {static_cast<std::uint32_t*>(shared.Memory.Get()), size.W, size.H, size.W};
    buffer->Memory = std::move(shared.Memory);
    buffer->Missed.Add(buffer->Pixels.Bounds(), buffer->Pixels.Bounds());  // never painted
    const Owned<wl_shm_pool> pool(
        wl_shm_create_pool(connection_.Shm(), shared.File.Get(), layout->Bytes));
    buffer->Proxy.reset(wl_shm_pool_create_buffer(pool.get(), 0, size.W, size.H, layout->Stride,
                                                  WL_SHM_FORMAT_XRGB8888));
    wl_buffer_add_listener(buffer->Proxy.get(), &kBufferListener, buffer.get());
    return buffer;
}

}  // namespace platform::wayland
