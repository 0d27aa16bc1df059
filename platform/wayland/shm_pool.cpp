// Making, handing over and catching up the window's shared-memory buffers.
#include "platform/wayland/shm_pool.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/window_system.h"

namespace platform::wayland {
namespace {

constexpr int kBytesPerPixel = 4;  // XRGB8888

// The compositor has finished reading the pixels, so Acquire may hand the buffer out again.
void Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->Busy = false; }
constexpr wl_buffer_listener kBufferListener{Released};

// Closes the descriptor on every way out, exceptions included. Neither a mapping nor a wl_shm_pool
// made from it needs it to stay open.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

Buffer::~Buffer() {
    // The proxy goes first, so that no release event can arrive for a Buffer that is gone.
    Proxy.reset();
    if (Memory != nullptr) {
        munmap(Memory, Bytes);
    }
}

Buffer* BufferPool::Acquire(int width, int height) {
    for (const auto& b : buffers_) {
        if (b && !b->Busy && b->Pixels.Width == width && b->Pixels.Height == height) {
            return b.get();
        }
    }
    // A slot that is empty or holds a free buffer of another size.
    for (auto& b : buffers_) {
        if (!b || !b->Busy) {
            if (b.get() == latest_) {
                latest_ = nullptr;
            }
            b.reset();
            b = Make(width, height);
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
    buffer.Blank = false;
    buffer.Busy = true;
    latest_ = &buffer;
}

bool BufferPool::CatchUp(Buffer& buffer) const {
    if (latest_ == &buffer) {
        return true;
    }
    const bool comparable = latest_ != nullptr && latest_->Pixels.Width == buffer.Pixels.Width &&
                            latest_->Pixels.Height == buffer.Pixels.Height;
    if (!comparable) {
        return !buffer.Blank && buffer.Missed.Empty();
    }
    if (buffer.Blank) {
        buffer.Missed.Clear();
        buffer.Missed.Add(buffer.Pixels.Bounds(), buffer.Pixels.Bounds());
    }
    for (const Rect& r : buffer.Missed.Rects()) {
        buffer.Pixels.Copy(latest_->Pixels, r.X, r.Y, r);
    }
    buffer.Missed.Clear();
    buffer.Blank = false;
    return true;
}

std::unique_ptr<Buffer> BufferPool::Make(int width, int height) const {
    const int stride = width * kBytesPerPixel;
    auto buffer = std::make_unique<Buffer>();
    buffer->Bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const std::string failed = "could not make a window buffer of " + std::to_string(width) +
                               " x " + std::to_string(height) + " pixels: ";
    const auto fail = [&](const char* call) {
        return Error(failed + call + ": " + std::strerror(errno));
    };
    // wl_shm takes a pool's size in 32 bits.
    if (buffer->Bytes > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw Error(failed + "larger than wl_shm allows");
    }
    const FileDescriptor fd(memfd_create("gravity-window", MFD_CLOEXEC));
    if (fd.get() < 0) {
        throw fail("memfd_create");
    }
    if (ftruncate(fd.get(), static_cast<off_t>(buffer->Bytes)) != 0) {
        throw fail("ftruncate");
    }
    void* memory = mmap(nullptr, buffer->Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (memory == MAP_FAILED) {
        throw fail("mmap");
    }
    buffer->Memory = memory;
    buffer->Pixels = {static_cast<std::uint32_t*>(memory), width, height, width};
    const Owned<wl_shm_pool> pool(
        wl_shm_create_pool(connection_.Shm(), fd.get(), static_cast<std::int32_t>(buffer->Bytes)));
    buffer->Proxy.reset(
        wl_shm_pool_create_buffer(pool.get(), 0, width, height, stride, WL_SHM_FORMAT_XRGB8888));
    wl_buffer_add_listener(buffer->Proxy.get(), &kBufferListener, buffer.get());
    return buffer;
}

}  // namespace platform::wayland
