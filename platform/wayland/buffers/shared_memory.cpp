// Making shared memory for buffers.
#include "platform/wayland/buffers/shared_memory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform::wayland {

Mapping& Mapping::operator=(Mapping&& other) noexcept {
    if (this != &other) {
        Unmap();
        memory_ = std::exchange(other.memory_, nullptr);
        bytes_ = other.bytes_;
    }
    return *this;
}

void Mapping::Unmap() noexcept {
    if (memory_ != nullptr) {
        munmap(memory_, bytes_);
        memory_ = nullptr;
    }
}

SharedMemory MakeSharedMemory(const char* name, std::size_t bytes) {
    SharedMemory shared{FileDescriptor(memfd_create(name, MFD_CLOEXEC)), Mapping()};
    const auto size = static_cast<off_t>(bytes);
    if (!shared.File.Valid()) {
        shared.Failed = "memfd_create";
    } else if (ftruncate(shared.File.Get(), size) != 0) {
        shared.Failed = "ftruncate";
    } else if (const int error = posix_fallocate(shared.File.Get(), 0, size); error != 0) {
        errno = error;
        shared.Failed = "posix_fallocate";
    } else if (void* memory =
                   mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, shared.File.Get(), 0);
               memory == MAP_FAILED) {
        shared.Failed = "mmap";
    } else {
        shared.Memory = Mapping(memory, bytes);
    }
    return shared;
}

}  // namespace platform::wayland
