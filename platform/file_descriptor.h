// A file descriptor the program owns, closed when its owner goes: the
// timer's, the shared memory of the Wayland buffers, the pipe that catches
// what libxcb says on refusing a connection.
#pragma once

#include <utility>

namespace platform {

class FileDescriptor {
  public:
    FileDescriptor() = default;
    // Owns fd from now on; a negative one (a failed call's) is none.
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Close(); }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes it now; none from then on.
    void Close() noexcept;

  private:
    int fd_ = -1;
};

}  // namespace platform
