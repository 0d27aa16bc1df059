// Making shared memory for buffers.
#include "platform/wayland/buffers/shared_memory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform::wayland {

SharedMemory MakeSharedMemory(const char* name, std::size_t bytes) {
    SharedMemory shared{FileDescriptor(memfd_create(name, MFD_CLOEXEC))};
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
        shared.Memory = memory;
    }
    return shared;
}

}  // namespace platform::wayland
