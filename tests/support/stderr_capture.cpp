// Standard error diverted to a file with dup2, and read back.
#include "tests/support/stderr_capture.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

// Diverts descriptor 2 itself, so stdio and direct writes both land in a temporary file that has
// no name left. The constructor keeps the old descriptor in saved_; Release puts it back and then
// reads the file. A saved_ of -1 marks the capture as over, so the destructor after Release does
// nothing.
StderrCapture::StderrCapture() {
    char path[] = "/tmp/gravity-test-stderr-XXXXXX";
    file_ = mkstemp(path);
    if (file_ < 0) {
        throw std::runtime_error("mkstemp failed");
    }
    unlink(path);
    static_cast<void>(std::fflush(stderr));
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0 || dup2(file_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) {
            close(saved_);
        }
        close(file_);
        throw std::runtime_error("could not divert standard error");
    }
}

StderrCapture::~StderrCapture() { static_cast<void>(Release()); }

std::string StderrCapture::Release() {
    if (saved_ < 0) {
        return {};
    }
    static_cast<void>(std::fflush(stderr));
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    std::string text;
    std::array<char, 4096> buffer{};
    for (off_t offset = 0;;) {
        // Reads from an explicit offset, since the diverted writes moved the position file_ shares
        // with standard error.
        const ssize_t length = pread(file_, buffer.data(), buffer.size(), offset);
        if (length <= 0) {
            break;
        }
        text.append(buffer.data(), static_cast<std::size_t>(length));
        offset += length;
    }
    close(file_);
    file_ = -1;
    return text;
}

}  // namespace testsupport
