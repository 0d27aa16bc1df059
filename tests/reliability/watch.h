// What is looked at in a program that has been through a storm: its resident
// memory, the frame rate its caption shows, and the X errors it reported.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

#include <xcb/xcb.h>

namespace reliability {

// VmRSS of the process from /proc, in KiB; std::nullopt when it is gone.
std::optional<long> ResidentKiB(pid_t pid);

// The caption (_NET_WM_NAME) of the window during the given time, seen
// through a connection of our own that selects property changes on it: how
// often it changed, and the median of the frame rates it showed, at the start
// and after every change. The program sets the caption only when its text
// changes, so the changes count some of the frames, not all.
struct CaptionWatch {
    int Changes = 0;
    double MedianRate = 0;  // frames per second; 0 when no caption showed a rate
};
CaptionWatch WatchCaption(const std::string& display, xcb_window_t window,
                          std::chrono::milliseconds during);

// The lines of the program's output that report an X error.
int XErrorLines(const std::string& output);

}  // namespace reliability
