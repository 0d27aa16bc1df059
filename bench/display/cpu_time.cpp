// Reads /proc/.../schedstat, whose first field is the nanoseconds a task has
// run; finer than the clock ticks of /proc/.../stat.
#include "bench/display/cpu_time.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace bench {

CpuTime CpuTime::ThisThread() { return CpuTime({"/proc/thread-self/schedstat"}); }

CpuTime CpuTime::Process(pid_t pid) {
    std::vector<std::string> paths;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        paths.push_back((task.path() / "schedstat").string());
    }
    return CpuTime(paths);
}

CpuTime::CpuTime(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // thread-self must be resolved now, on the thread meant.
        platform::FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.Valid()) {
            throw std::runtime_error("cannot open " + path);
        }
        fds_.push_back(std::move(fd));
    }
}

std::uint64_t CpuTime::Nanoseconds() const {
    std::uint64_t total = 0;
    for (const platform::FileDescriptor& fd : fds_) {
        char text[128] = {};
        const ssize_t length = pread(fd.Get(), text, sizeof text - 1, 0);
        if (length > 0) {
            total += std::strtoull(text, nullptr, 10);
        }
    }
    return total;
}

}  // namespace bench
