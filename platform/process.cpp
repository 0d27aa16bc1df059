// The standard streams kept open and the signals that must not end the program.
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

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

}  // namespace platform
