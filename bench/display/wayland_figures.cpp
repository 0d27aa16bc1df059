// Differences of the process's running counts over every span, added up.
#include "bench/display/wayland_figures.h"

#include "bench/display/counting_malloc.h"

namespace bench {

void WaylandCounter::Start() {
    start_.own = OwnAllocations();
    start_.wayland = WaylandAllocations();
    start_.requests = SurfaceRequestsSoFar();
}

// Adds only the growth since Start: a count of 100 there and 130 here adds 30, so work between two
// spans is left out. Each Stop needs its own Start, or the earlier growth is added twice.
void WaylandCounter::Stop() {
    const SurfaceRequests requests = SurfaceRequestsSoFar();
    sum_.own += OwnAllocations() - start_.own;
    sum_.wayland += WaylandAllocations() - start_.wayland;
    sum_.requests.Commits += requests.Commits - start_.requests.Commits;
    sum_.requests.FrameCallbacks += requests.FrameCallbacks - start_.requests.FrameCallbacks;
}

// The frames and seconds must cover every span since the last Take, as the sums do.
WaylandCounter::Figures WaylandCounter::Take(int frames, double seconds) {
    const double n = frames;
    Figures figures;
    figures.OwnAllocations = static_cast<double>(sum_.own) / n;
    figures.WaylandAllocations = static_cast<double>(sum_.wayland) / n;
    figures.CommitsPerSecond = static_cast<double>(sum_.requests.Commits) / seconds;
    figures.FrameCallbacksPerSecond = static_cast<double>(sum_.requests.FrameCallbacks) / seconds;
    // Clears the sums so that the next Take begins at zero.
    sum_ = Counts{};
    return figures;
}

}  // namespace bench
