// The figures of a frame that only X has: the requests and bytes sent to the
// server, by kind of request, read from the request stream.
#pragma once

#include <array>
#include <cstdint>

#include "bench/display/meter.h"
#include "bench/display/x_traffic.h"

namespace bench {

class XCounter {
  public:
    struct Figures {
        double Requests = 0;
        double Bytes = 0;
        std::array<double, 256> ByOpcode{};  // requests by major opcode
        // False when a stream was cut mid-request: the counts are unreliable.
        bool Aligned = true;
    };

    void Start() { StartCountingX(); }
    void Stop();
    Figures Take(int frames, double seconds);

  private:
    XTraffic sum_;
};

using XFrameCost = Meter<XCounter>::Cost;

}  // namespace bench
