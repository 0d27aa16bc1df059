// What the desktop pays for the caption: the program maximised at 1920 x
// 1080 where somebody else draws its title bar, on an Xvfb with a window
// manager (openbox, or another one named) and on a headless sway
// (server-side decorations), in blocks that take turns: every caption change
// handed to the window system at once, as a window that keeps no pace would;
// at the pace of the screen, as the program does; and no title after the
// first, the benchmark's reference of what the window costs without titles
// (the program always sends them); a minimal frame on the same server
// between them. Per frame, the CPU time of the program's thread, of the
// server and of the window manager (on X), with the captions handed over and
// the frame callbacks asked for a second; and what one caption handed over
// costs the desktop.
#pragma once

#include <string>
#include <vector>

#include "bench/display/plan.h"

namespace bench {

struct DesktopCost {
    double FramesPerSecond = 0;
    double ProgramMicroseconds = 0;
    double ServerMicroseconds = 0;   // Xvfb, or sway
    double ManagerMicroseconds = 0;  // openbox; none on sway, which is its own
    double CaptionsPerSecond = 0;    // _NET_WM_NAME changes, or set_title
    double FrameCallbacksPerSecond = 0;
    double Desktop() const {
        return ProgramMicroseconds + ServerMicroseconds + ManagerMicroseconds;
    }
};

// By round.
struct CaptionPaceCase {
    std::string Name;  // the desktop
    std::vector<DesktopCost> EveryChange, Paced, NoTitle, Minimal;
};

// The size of the plan is the screen's; its blocks take turns, in threes.
// On X, windowManager is the command of the window manager ("openbox" when
// empty).
CaptionPaceCase MeasureCaptionPaceOnX(const Plan& plan,
                                      const std::vector<std::string>& windowManager);
CaptionPaceCase MeasureCaptionPaceOnSway(const Plan& plan);
void PrintCaptionPace(const Plan& plan, const std::vector<CaptionPaceCase>& cases);

}  // namespace bench
