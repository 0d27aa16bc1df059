// The timerfd behind the window's timer, and the window's slot for it.
#include "platform/periodic_timer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/timerfd.h>
#include <unistd.h>

namespace platform {

PeriodicTimer::PeriodicTimer(std::chrono::milliseconds interval)
    : interval_(interval), fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (!fd_.Valid()) {
        throw Error(std::string("could not create timer: ") + std::strerror(errno));
    }
}

void PeriodicTimer::Arm() const {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(interval_);
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(interval_ - seconds);
    timespec period{};
    period.tv_sec = static_cast<time_t>(seconds.count());
    period.tv_nsec = static_cast<long>(nanoseconds.count());
    const itimerspec ticks{period, period};
    if (timerfd_settime(fd_.Get(), 0, &ticks, nullptr) != 0) {
        throw Error(std::string("could not start timer: ") + std::strerror(errno));
    }
}

bool PeriodicTimer::Expired() const {
    std::uint64_t expirations = 0;
    return read(fd_.Get(), &expirations, sizeof expirations) == sizeof expirations;
}

void TimerSlot::Attach(const PeriodicTimer& timer) {
    if (timer_ != nullptr) {
        throw Error("could not create timer: the window has one already");
    }
    // Arming comes before listing, so a throw leaves the slot empty.
    if (started_) {
        timer.Arm();
    }
    timer_ = &timer;
}

void TimerSlot::Detach(const PeriodicTimer& timer) {
    if (timer_ == &timer) {
        timer_ = nullptr;
    }
}

// Once only: a later call (a resize, say) must not restart the period.
void TimerSlot::Start() {
    if (started_) {
        return;
    }
    started_ = true;
    if (timer_ != nullptr) {
        timer_->Arm();
    }
}

SlotTimer::SlotTimer(TimerSlot& slot, std::chrono::milliseconds interval)
    : slot_(slot), timer_(interval) {
    // If this throws, timer_ still closes its descriptor, but the destructor does not run, so the
    // timer already in the slot stays.
    slot_.Attach(timer_);
}

SlotTimer::~SlotTimer() { slot_.Detach(timer_); }

}  // namespace platform
