// Shared memory for buffers handed to the compositor: an anonymous file of
// a size, its pages taken at once, mapped for writing. The pages are taken
// when it is made so that a system short of memory says so here rather
// than with SIGBUS on the first write to a page it cannot give.
#pragma once

#include <cstddef>

#include "platform/file_descriptor.h"

namespace platform::wayland {

struct SharedMemory {
    FileDescriptor File;           // to hand to wl_shm
    void* Memory = nullptr;        // mapped; null when making it failed
    const char* Failed = nullptr;  // then the call that failed, errno saying why
};

// The name is the file's, as /proc shows it. The caller unmaps Memory.
SharedMemory MakeSharedMemory(const char* name, std::size_t bytes);

}  // namespace platform::wayland
