// The one place where the program closes a file descriptor.
#include "platform/file_descriptor.h"

#include <unistd.h>

namespace platform {

// An error from close leaves the descriptor closed all the same (Linux), and
// there is nothing to retry.
void FileDescriptor::Close() noexcept {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

}  // namespace platform
