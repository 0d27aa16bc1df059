// Shared memory for buffers handed to the compositor: an anonymous file of
// a size, its pages taken at once, mapped for writing. The pages are taken
// when it is made so that a system short of memory says so here rather
// than with SIGBUS on the first write to a page it cannot give.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/file_descriptor.h"

namespace platform::wayland {

// A mapping of the memory, unmapped when it goes.
class Mapping {
  public:
    Mapping() = default;
    Mapping(void* memory, std::size_t bytes) : memory_(memory), bytes_(bytes) {}
    Mapping(Mapping&& other) noexcept
        : memory_(std::exchange(other.memory_, nullptr)), bytes_(other.bytes_) {}
    Mapping& operator=(Mapping&& other) noexcept;
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() { Unmap(); }

    void* Get() const { return memory_; }  // null when there is none
    std::size_t Bytes() const { return bytes_; }

  private:
    void Unmap() noexcept;

    void* memory_ = nullptr;
    std::size_t bytes_ = 0;
};

struct SharedMemory {
    FileDescriptor File;           // to hand to wl_shm
    Mapping Memory;                // mapped for writing; none when making it failed
    const char* Failed = nullptr;  // then the call that failed, errno saying why
};

// The name is the file's, as /proc shows it.
SharedMemory MakeSharedMemory(const char* name, std::size_t bytes);

}  // namespace platform::wayland
