// A hostile desktop for the program's window, driven from outside through a
// client connection of its own: resizes from 1 x 1 to far beyond the screen,
// moves half off it, minimising and restoring, another client's window
// covering it, and the window manager going away and coming back. Each Step
// does one thing, at random; the caller sets the pace, or takes Pause's.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include <xcb/xcb.h>

#include "tests/support/process.h"
#include "tests/support/x_server.h"

namespace reliability {

enum class Act : std::size_t {
    Resize,        // un-maximised, then a configure request
    MoveResize,    // un-maximised, then _NET_MOVERESIZE_WINDOW
    Maximise,      // _NET_WM_STATE, both maximised atoms added
    Minimise,      // WM_CHANGE_STATE to iconic
    Restore,       // _NET_ACTIVE_WINDOW, or a map request
    Cover,         // our own window mapped over part of the screen
    CoverAll,      // or over all of it
    Uncover,       // and unmapped again
    StopManager,   // the window manager ends
    StartManager,  // and a new one takes over the windows
    kCount
};

struct StormOptions {
    std::uint32_t Seed = 1;
    // The window manager runs this long, then stays away this long.
    std::chrono::milliseconds ManagerLife{2500};
    std::chrono::milliseconds ManagerAbsence{300};
    // The largest client size asked for; the screen is far smaller.
    int MaxWidth = 5000;
    int MaxHeight = 4000;
};

class Storm {
  public:
    // The server must be running its window manager; from then on only the
    // storm stops and starts it.
    Storm(testsupport::XServer& server, xcb_window_t target, StormOptions options = {});
    Storm(const Storm&) = delete;
    Storm& operator=(const Storm&) = delete;
    ~Storm();

    // Does one thing to the window, at random, and returns what.
    Act Step();
    // Does the given thing. Stopping and starting the window manager wait
    // until it is gone or has taken over, and do nothing if it already is.
    void Do(Act act);

    // Brings the window back as a user would look at it: the window manager
    // running, nothing over the window, mapped and maximised, its size
    // settled. Returns what did not come about, or "" when all did.
    std::string Settle();

    // A pause to take between steps, 10 to 50 ms.
    std::chrono::milliseconds Pause();

    // How often each thing was done, e.g. "resize 40, minimise 7, ...".
    std::string Tally() const;
    // X errors our own requests got (none are expected).
    int OwnErrors() const { return ownErrors_; }

  private:
    using Clock = std::chrono::steady_clock;

    void ClientMessageToRoot(xcb_atom_t type, const std::array<std::uint32_t, 5>& data);
    void SetMaximised(bool maximised);
    void Resize(bool asMessage);
    void Cover(bool whole);
    void StopManager();
    void StartManager();
    void Drain();
    int Uniform(int low, int high);

    testsupport::XServer& server_;
    testsupport::XClient client_;
    xcb_window_t target_;
    StormOptions options_;
    std::mt19937 random_;
    xcb_window_t cover_ = XCB_NONE;
    bool managerRunning_ = true;
    Clock::time_point managerChanged_ = Clock::now();
    std::array<int, static_cast<std::size_t>(Act::kCount)> tally_{};
    int ownErrors_ = 0;
    int screenWidth_ = 0, screenHeight_ = 0;

    xcb_atom_t netWmState_, maximisedVert_, maximisedHorz_, wmChangeState_, activeWindow_,
        moveResize_;
};

// Steps the storm every 10 to 50 ms for the given time, or until the program
// ends; calls tick about once a second meanwhile.
void Blow(
    Storm& storm, testsupport::Process& program, std::chrono::milliseconds during,
    const std::function<void()>& tick = [] {});

}  // namespace reliability
