// The compositor's pace for the window: a frame callback (wl_surface.frame)
// asked for with each commit, and the next frame due once the compositor
// has answered it, as it does when it is ready to show another. A window
// that nobody sees (minimised, on another workspace) gets no answer, and
// its frames wait.
#pragma once

#include <cstdint>
#include <wayland-client.h>

#include "platform/wayland/protocol/proxy.h"

namespace platform::wayland {

class FramePacer {
  public:
    // Whether a new frame may be shown: before the first commit, and once
    // the compositor answered the last callback.
    bool Due() const { return !callback_; }
    // Asks for a callback with the surface's next commit, unless one is
    // waiting for its answer already.
    void AskWith(wl_surface* surface);

  private:
    static void Done(void* data, wl_callback* callback, std::uint32_t milliseconds);

    Owned<wl_callback> callback_;
};

}  // namespace platform::wayland
