// The window's periodic timer as a descriptor that the event loop polls with
// the window system's own: a timerfd on CLOCK_MONOTONIC, not blocking.
#pragma once

#include <chrono>

#include "platform/file_descriptor.h"
#include "platform/window_system.h"

namespace platform {

class PeriodicTimer {
  public:
    // Throws Error when the system has no timer to give.
    explicit PeriodicTimer(std::chrono::milliseconds interval);
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;
    ~PeriodicTimer() = default;

    // Starts the ticks, the first one interval from now.
    void Arm() const;
    // For poll, waiting to read.
    int Fd() const { return fd_.Get(); }
    // Whether ticks fell due since the last call; several count as one.
    // False also when a re-arm raced the poll that woke the loop.
    bool Expired() const;

  private:
    std::chrono::milliseconds interval_;
    FileDescriptor fd_;
};

// The one timer a window can have, for its event loop: it runs from when the
// window is first shown, or from its creation when that is later.
class TimerSlot {
  public:
    // Throws Error when the window has a timer already, or when it cannot
    // start; the timer is not listed until it runs.
    void Attach(const PeriodicTimer& timer);
    void Detach(const PeriodicTimer& timer);
    // When the window is first shown; nothing after the first call.
    void Start();
    const PeriodicTimer* Timer() const { return timer_; }

  private:
    const PeriodicTimer* timer_ = nullptr;
    bool started_ = false;
};

// The Timer a window hands out: a PeriodicTimer in the window's slot while
// it lives. It must go before the window does.
class SlotTimer final : public Timer {
  public:
    SlotTimer(TimerSlot& slot, std::chrono::milliseconds interval);
    ~SlotTimer() override;

  private:
    TimerSlot& slot_;
    PeriodicTimer timer_;
};

}  // namespace platform
