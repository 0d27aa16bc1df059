// The resident memory of the program itself: the binary the build made, run
// on a private server of each kind at each size, not this benchmark, whose
// own heap and libraries (the test servers' clients among them) would count
// too.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "bench/display/plan.h"

namespace bench {

struct ResidentMemory {
    std::string Server;  // "X" or "weston"
    Size Client{};       // the size the window was given
    // From /proc/PID/status after the run, in KiB: resident in all, and the
    // anonymous (the heap), file-backed (code and data of the binary and
    // libraries) and shared-memory (Wayland's window buffers) parts of it;
    // and the peak.
    long RssKiB = 0, AnonKiB = 0, FileKiB = 0, ShmemKiB = 0, PeakKiB = 0;
    std::string Problem;  // why there are no figures; empty when there are
};

// Runs the program at each size in turn on a private Xvfb (with no window
// manager, the window resized from outside) and, at the same time, on a
// private headless weston (the window maximised), and reads its memory
// after it has run for the given time.
std::vector<ResidentMemory> MeasureResidentMemory(const std::string& program,
                                                  const std::vector<Size>& sizes,
                                                  std::chrono::seconds duration);

}  // namespace bench
