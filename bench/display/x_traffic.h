// What this process sends to X servers: requests and bytes, counted exactly
// from the request stream that libxcb writes to its sockets.
#pragma once

#include <array>
#include <cstdint>

namespace bench {

struct XTraffic {
    std::uint64_t Requests = 0;
    std::uint64_t Bytes = 0;
    std::array<std::uint64_t, 256> ByOpcode{};  // requests by major opcode
    // False when a write began in the middle of a request, which would make
    // the figures meaningless; counting must start between frames.
    bool Aligned = true;
};

// Counts what is written to any socket from now until StopCountingX. Every
// stream is taken to be at a request boundary when counting starts, as it is
// after a flush.
void StartCountingX();
XTraffic StopCountingX();

}  // namespace bench
