// What is looked at in a program that has been through a storm: its resident
// memory, how often its caption changes, and the X errors it reported.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

#include <xcb/xcb.h>

namespace reliability {

// VmRSS of the process from /proc, in KiB; std::nullopt when it is gone.
std::optional<long> ResidentKiB(pid_t pid);

// How many times _NET_WM_NAME of the window changed during the given time,
// seen through a connection of our own that selects property changes on it.
int CaptionChanges(const std::string& display, xcb_window_t window,
                   std::chrono::milliseconds during);

// The lines of the program's output that report an X error.
int XErrorLines(const std::string& output);

}  // namespace reliability
