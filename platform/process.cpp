// The standard streams kept open and the signals that must not end the program.
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/window_system.h"

namespace platform {

void PrepareProcess() {
    // A new descriptor is the lowest one free, so going up from 0 fills
    // each closed stream in turn.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDWR) < 0) {
            throw Error(std::string("could not open /dev/null for a closed standard stream: ") +
                        std::strerror(errno));
        }
    }
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
}

namespace {

// Never destroyed: a kept thread's std::thread must not be, while it runs.
std::vector<std::thread>& Kept() {
    static auto* kept = new std::vector<std::thread>;
    return *kept;
}

}  // namespace

void KeepUntilExit(std::thread thread) { Kept().push_back(std::move(thread)); }

int Ending(int status) {
    if (!Kept().empty()) {
        static_cast<void>(std::fflush(nullptr));
        _exit(status);
    }
    return status;
}

}  // namespace platform
