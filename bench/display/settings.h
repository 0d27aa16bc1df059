// The benchmark's settings, with their units: the screens it runs on and
// how long it measures.
#pragma once

#include <chrono>

#include "bench/display/plan.h"
#include "platform/wayland/title_bar/decoration_settings.h"

namespace bench {

// Pixels of the Xvfb screen, large enough for every size measured.
inline constexpr Size kXScreen{3840, 2160};
// Pixels of weston's output for the restored window, which keeps its
// designed size.
inline constexpr Size kRestoredOutput{1920, 1080};
// Pixels of the title bar above a maximised window on weston (the program's
// own, as weston draws none): the output is the size measured plus this, as
// a Wayland client cannot be given a size from outside.
inline constexpr int kWestonTitleBar = platform::wayland::decoration::kBarHeight;

// How long the program's window may take to appear on X, under load.
inline constexpr std::chrono::seconds kWindowDeadline{20};

inline constexpr int kDefaultRounds = 7;
// The blocks are short, a quarter of a second at 100 frames a second, so
// that the program and the minimal frame meet about the same other work on
// the machine.
inline Plan DefaultPlan() {
    return {{{960, 540}, {1920, 1080}, {3840, 2160}}, kDefaultRounds, 30, 25, 4};
}
// The caption's cost to a desktop: the screen of 1920 x 1080 that users have
// most, and blocks of half a second, in threes (every change, paced, no
// title), twice a round.
inline Plan CaptionPacePlan(int rounds) { return {{{1920, 1080}}, rounds, 30, 50, 6}; }
// Under callgrind a frame takes some milliseconds, and the count is exact:
// a short run at one size is enough.
inline Plan InstructionsPlan() { return {{{1920, 1080}}, 1, 20, 25, 4}; }

// Ticks of the minimal frame on weston left out at the start of each of its
// blocks: longer than the compositor's repaint period (about 25 ms on
// headless weston), which composes the program's last frames only then, so
// that their cost is not counted as the minimal frame's.
inline constexpr int kCompositorLagTicks = 3;

// How long the program runs at each size before its resident memory is
// read.
inline constexpr std::chrono::seconds kDefaultMemorySeconds{60};

}  // namespace bench
