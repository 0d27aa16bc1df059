// The figures of a frame that only Wayland has: the heap allocations split
// by who called malloc (the program's own code, libwayland-client, which
// allocates for every message it sends or reads, and the rest: the
// decorations and the libraries they draw with), and the commits and frame
// callbacks asked for a second.
#pragma once

#include <cstdint>

#include "bench/display/meter.h"
#include "bench/display/wayland_requests.h"

namespace bench {

class WaylandCounter {
  public:
    struct Figures {
        double OwnAllocations = 0;
        double WaylandAllocations = 0;
        double CommitsPerSecond = 0;
        double FrameCallbacksPerSecond = 0;
    };

    void Start();
    void Stop();
    Figures Take(int frames, double seconds);

  private:
    struct Counts {
        std::uint64_t own = 0, wayland = 0;
        SurfaceRequests requests;
    };
    Counts start_;
    Counts sum_;
};

using WaylandFrameCost = Meter<WaylandCounter>::Cost;

}  // namespace bench
