// The clock that frame times are read from.
#pragma once

#include <chrono>

namespace platform {

class Clock {
  public:
    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock() = default;
    // Seconds since an arbitrary start; never goes backwards.
    virtual double Seconds() = 0;
};

class SteadyClock final : public Clock {
  public:
    double Seconds() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

}  // namespace platform
