// What this process asks of Wayland surfaces, on any connection: commits,
// frame callbacks and titles, counted as the requests leave through libwayland-client,
// whoever makes them (the window, its decorations, a minimal frame).
#pragma once

#include <cstdint>

namespace bench {

struct SurfaceRequests {
    std::uint64_t Commits = 0;         // wl_surface.commit
    std::uint64_t FrameCallbacks = 0;  // wl_surface.frame, each answered once
    std::uint64_t Titles = 0;          // xdg_toplevel.set_title
};

// Since the process started; reading does not allocate.
SurfaceRequests SurfaceRequestsSoFar();

}  // namespace bench
