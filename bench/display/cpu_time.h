// CPU time of a thread or of every thread of a process, from the scheduler's
// own accounting in /proc, read without allocating.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/file_descriptor.h"

namespace bench {

class CpuTime {
  public:
    // The calling thread.
    static CpuTime ThisThread();
    // Every thread that the process has now (a server starts its threads
    // early, so they are all there once it accepts clients).
    static CpuTime Process(pid_t pid);

    CpuTime(const CpuTime&) = delete;
    CpuTime& operator=(const CpuTime&) = delete;
    CpuTime(CpuTime&& other) noexcept = default;
    CpuTime& operator=(CpuTime&&) = delete;
    ~CpuTime() = default;

    // Nanoseconds run on a CPU so far.
    std::uint64_t Nanoseconds() const;

  private:
    explicit CpuTime(const std::vector<std::string>& paths);
    std::vector<platform::FileDescriptor> fds_;  // one schedstat file per thread, kept open
};

}  // namespace bench
