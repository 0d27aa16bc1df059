// The monitors of the screen, from RandR: where each CRTC shows the root
// window and how often it refreshes, followed as they change (a new mode, a
// monitor added, moved or turned off). The window hands its caption over at
// most once a refresh of the monitor it is on.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <xcb/xcb.h>

#include "platform/geometry.h"
#include "platform/x11/connection.h"

namespace platform::x11 {

// Where RandR is missing or a monitor gives no rate (Xvfb, some drivers):
// the refresh period of a 60 Hz monitor.
inline constexpr std::chrono::nanoseconds kDefaultRefresh{1'000'000'000 / 60};

class Monitors {
  public:
    // Asks the server to report changes of the monitors from now on.
    explicit Monitors(const Connection& connection);

    // Takes in a change RandR reports; false for any other event.
    bool Changed(const xcb_generic_event_t& event);
    // The refresh period of the monitor that shows the point of the root
    // window, or of the first monitor when none does.
    std::chrono::nanoseconds PeriodAt(int x, int y) const;

  private:
    struct Crtc {
        Rect Bounds;  // on the root window
        std::chrono::nanoseconds Period;
    };

    void Load();

    const Connection& connection_;
    bool present_ = false;
    std::uint8_t firstEvent_ = 0;
    std::vector<Crtc> crtcs_;
};

}  // namespace platform::x11
