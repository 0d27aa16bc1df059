// The window's event loop, the same for every window system: it owns the
// poll set and the window's timer, and a window system plugs in its
// connection as a descriptor with hooks to dispatch what arrives and to make
// ready for sleep. Each pass is one frame, in one order: every event that
// has arrived, the newest client size, the timer's tick if one fell due, one
// repaint, what waits for its moment (the caption, a timeout), a flush, and
// sleep until the connection or the timer wakes it, or that moment comes.
//
// Timing: the timer is a timerfd on CLOCK_MONOTONIC, polled together with
// the connection, so everything runs on one thread. A timer that expired
// several times while the loop was busy raises one tick.
#pragma once

#include <chrono>
#include <memory>

#include "platform/periodic_timer.h"
#include "platform/window_system.h"

namespace platform {

inline constexpr std::chrono::milliseconds kNoSleepLimit{-1};

// What a window system's connection does for the loop.
class EventSource {
  public:
    // Readable when the window system has sent something.
    virtual int Fd() const = 0;
    // Handles events that have arrived, reading the descriptor without
    // waiting: one or more, as the window system's library hands them out
    // (xcb one at a time, libwayland all it has read); false when none was
    // left. Handlers of the program run from the loop's steps, not from
    // here.
    virtual bool DispatchArrived() = 0;
    // Sends what was written before the loop sleeps; false, and no sleep,
    // when events have been read already that the descriptor will not
    // announce again: the loop dispatches them first.
    virtual bool PrepareToSleep() = 0;
    // After the sleep that PrepareToSleep allowed, whether the descriptor
    // became readable (not when the sleep reached its limit).
    virtual void Woken(bool /*readable*/) {}
    // Sends what was written, as the loop ends.
    virtual void Flush() = 0;

  protected:
    ~EventSource() = default;
};

// The window's steps of a frame.
class FrameSteps {
  public:
    // Before the first frame: raises Load and asks for the window to be shown.
    virtual void Begin() = 0;
    // Raises Resize when the client size really changed, and when the window
    // is first shown.
    virtual void ApplySize() = 0;
    // Shows what changed since the last repaint: the window system's own
    // work of a frame (composing the surfaces among it), whatever it is.
    // True when it is about to show a frame the window system asked for
    // (Wayland's frame callbacks), which the newest caption goes with.
    virtual bool Repaint() = 0;
    // After the repaint: does what waits for its moment (the caption's
    // hand-over, a window system's timeouts) if that has come; the caption
    // at once (atOnce) with a frame the window system asked for and as the
    // loop ends. Returns how long the loop may sleep before the next such
    // moment, or kNoSleepLimit.
    virtual std::chrono::milliseconds HandOver(bool atOnce) = 0;

  protected:
    ~FrameSteps() = default;
};

class EventLoop {
  public:
    // Throws Error when the window has a timer already.
    std::unique_ptr<Timer> CreateTimer(std::chrono::milliseconds interval);
    // The timer's ticks run from the first call, when the window is first
    // shown; later calls change nothing.
    void StartTimer() { timer_.Start(); }
    bool HasTimer() const { return timer_.Timer() != nullptr; }

    // Runs frames until Stop, then repaints and flushes once more. Throws
    // Error when waiting fails, and what the hooks and handlers throw.
    void Run(EventSource& source, FrameSteps& frame, EventHandler& handler);
    // Ends Run once the current event has been handled.
    void Stop() { stopping_ = true; }

  private:
    // The events, the size and the tick, each left out once stopping.
    void Handle(EventSource& source, FrameSteps& frame, EventHandler& handler,
                const PeriodicTimer* woken);
    // Returns the timer if it woke the loop; sleeps at most limit
    // (kNoSleepLimit: until the connection or the timer wakes it).
    const PeriodicTimer* Sleep(EventSource& source, std::chrono::milliseconds limit);

    TimerSlot timer_;
    bool stopping_ = false;
};

}  // namespace platform
