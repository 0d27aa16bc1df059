// Counts the X requests this process sends, by standing in for writev and
// sendmsg (libxcb's two ways of writing to its socket) and reading the
// length field of every request that passes; the calls go on to the kernel
// unchanged.
#include "bench/display/x_traffic.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Where the parser is in one socket's stream: the bytes of the current
// request still to come, or the start of a header not yet complete.
struct Stream {
    std::uint64_t remaining = 0;  // of the current request, after its header
    std::array<std::uint8_t, 8> header{};
    std::size_t headerBytes = 0;
};

constexpr int kMaxFd = 1024;
// One thread writes to X in this program, so no locking; a write from
// another thread while counting would be a fault of the benchmark.
bool counting = false;
bench::XTraffic traffic;
std::array<Stream, kMaxFd> streams{};

// A request starts with its major opcode, one byte of data and its length
// in 4-byte units; a length of 0 (BIG-REQUESTS) means that the length
// follows as 32 bits. Both are in the client's byte order, here the host's.
// A header split between two writes is gathered byte by byte.
void Parse(Stream& s, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        if (s.remaining > 0) {
            const std::size_t take = static_cast<std::size_t>(
                std::min<std::uint64_t>(s.remaining, static_cast<std::uint64_t>(size)));
            s.remaining -= take;
            data += take;
            size -= take;
            continue;
        }
        std::size_t taken = 0;  // bytes of the request consumed already
        if (s.headerBytes == 0 && size >= s.header.size()) {
            std::copy_n(data, s.header.size(), s.header.begin());  // a look ahead
        } else {
            s.header[s.headerBytes++] = *data++;
            --size;
            if (s.headerBytes < 4 || (s.headerBytes < 8 && s.header[2] == 0 && s.header[3] == 0)) {
                continue;
            }
            taken = s.headerBytes;
        }
        std::uint64_t units = std::uint64_t{s.header[2]} | std::uint64_t{s.header[3]} << 8U;
        if (units == 0) {
            units = std::uint64_t{s.header[4]} | std::uint64_t{s.header[5]} << 8U |
                    std::uint64_t{s.header[6]} << 16U | std::uint64_t{s.header[7]} << 24U;
            if (units < 2) {
                traffic.Aligned = false;  // no request is shorter than its header
                units = 2;
            }
        }
        ++traffic.Requests;
        ++traffic.ByOpcode[s.header[0]];
        s.remaining = units * 4 - taken;
        s.headerBytes = 0;
    }
}

void Count(int fd, const iovec* vector, std::size_t count, ssize_t written) {
    if (!counting || written <= 0 || fd < 0 || fd >= kMaxFd) {
        return;
    }
    traffic.Bytes += static_cast<std::uint64_t>(written);
    auto left = static_cast<std::size_t>(written);
    for (std::size_t i = 0; i < count && left > 0; ++i) {
        const std::size_t take = std::min(left, vector[i].iov_len);
        Parse(streams[static_cast<std::size_t>(fd)],
              static_cast<const std::uint8_t*>(vector[i].iov_base), take);
        left -= take;
    }
}

}  // namespace

namespace bench {

void StartCountingX() {
    traffic = XTraffic{};
    streams.fill(Stream{});
    counting = true;
}

XTraffic StopCountingX() {
    counting = false;
    for (const Stream& s : streams) {
        if (s.remaining != 0 || s.headerBytes != 0) {
            traffic.Aligned = false;
        }
    }
    return traffic;
}

}  // namespace bench

// The stand-ins, passing every call on to the kernel as it is.
extern "C" {

ssize_t writev(int fd, const iovec* vector, int count) {
    const auto written = static_cast<ssize_t>(syscall(SYS_writev, fd, vector, count));
    Count(fd, vector, count > 0 ? static_cast<std::size_t>(count) : 0, written);
    return written;
}

ssize_t sendmsg(int fd, const msghdr* message, int flags) {
    const auto written = static_cast<ssize_t>(syscall(SYS_sendmsg, fd, message, flags));
    if (message != nullptr) {
        Count(fd, message->msg_iov, message->msg_iovlen, written);
    }
    return written;
}

}  // extern "C"
