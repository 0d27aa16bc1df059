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

// Where RandR is missing or a monitor gives no rate (Xvfb, some drivers), or
// one no screen has: the refresh period of a 60 Hz monitor.
inline constexpr std::chrono::nanoseconds kDefaultRefresh{1'000'000'000 / 60};
// The rates screens have, in hertz. A mode outside them (a broken EDID, a
// mode another client made up) says nothing of the screen, and taken as it
// is would hold the caption back for minutes or hand it over at every pass.
inline constexpr double kSlowestRefreshHz = 1;
inline constexpr double kFastestRefreshHz = 1000;

// A CRTC that shows something: where on the root window, and its refresh
// period (never zero).
struct Crtc {
    Rect Bounds;
    std::chrono::nanoseconds Period;
};

// The refresh period of a mode that refreshes hertz times a second, or
// kDefaultRefresh for a rate outside what screens have (none, zero, or not
// a number among them).
std::chrono::nanoseconds RefreshPeriodOf(double hertz);
// The refresh period of the CRTC that shows the point of the root window
// (the first that does, where they overlap), or of the first CRTC when none
// does (a window off every monitor), or kDefaultRefresh when there is none.
std::chrono::nanoseconds PeriodAt(const std::vector<Crtc>& crtcs, int x, int y);

class Monitors {
  public:
    // Asks the server to report changes of the monitors from now on.
    explicit Monitors(const Connection& connection);

    // Takes in a change RandR reports; false for any other event.
    bool Changed(const xcb_generic_event_t& event);
    // The refresh period of the monitor that shows the point of the root
    // window, as the free PeriodAt chooses it.
    std::chrono::nanoseconds PeriodAt(int x, int y) const { return x11::PeriodAt(crtcs_, x, y); }

  private:
    void Load();

    const Connection& connection_;
    bool present_ = false;
    std::uint8_t firstEvent_ = 0;
    std::vector<Crtc> crtcs_;
};

}  // namespace platform::x11
