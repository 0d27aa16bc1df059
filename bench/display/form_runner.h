// Drives Form1 on its window through a plan, marking the spans of measured
// frames for a meter, with blocks of a minimal frame between them.
#pragma once

#include <cstddef>
#include <functional>

#include "bench/display/meter.h"
#include "bench/display/plan.h"
#include "display/main_window.h"
#include "platform/window_system.h"

namespace bench {

// What the runner asks of the window system it runs on, and of whoever
// keeps the figures.
struct Backend {
    // Gives the program's window a size.
    std::function<void(Size)> Resize;
    // Runs a block of this many minimal frames, measured by a meter of its
    // own; empty when there is none.
    std::function<void(int)> Minimal;
    // The last block at a size of a round is done: its figures are complete.
    std::function<void(std::size_t size)> SizeDone;
};

// The blocks of minimal frames run inside a tick of the program's timer,
// while the program waits; its timer meanwhile expired many times, and the
// two ticks after a block, the one the expirations raise at once and the
// first on time again, are left out of the count.
class FormRunner final : public platform::EventHandler {
  public:
    FormRunner(platform::Window& window, display::Form1& form, const Plan& plan,
               const Backend& backend, Spans& program)
        : window_(window), form_(form), plan_(plan), backend_(backend), program_(program) {}

    void Load() override { form_.Load(); }
    void Resize() override { form_.Resize(); }
    void Timer() override;

  private:
    enum class Phase { WarmUp, Gap, Measure };
    static constexpr int kGapTicks = 2;

    // Lays out the next size; false after the last round.
    bool NextSize();

    platform::Window& window_;
    display::Form1& form_;
    const Plan& plan_;
    const Backend& backend_;
    Spans& program_;
    bool started_ = false;
    std::size_t size_ = 0;
    int round_ = 0;
    int block_ = 0;
    Phase phase_ = Phase::WarmUp;
    int ticks_ = 0;
};

// One block of a minimal frame (MinimalXFrame, MinimalWaylandFrame), its
// frames measured as one span after leadIn ticks that are not: the tick
// after the last ends it.
template <class MinimalFrame>
void RunMinimalBlock(MinimalFrame& frame, int frames, Spans& meter, int leadIn = 0) {
    frame.Run(leadIn + frames, [&](int f) {
        if (f == leadIn) {
            meter.Begin();
        } else if (f == leadIn + frames) {
            meter.End(frames);
        }
    });
}

}  // namespace bench
