// The window's one timer: when it runs, and that there is only one.
#include "platform/periodic_timer.h"

#include <chrono>
#include <poll.h>
#include <sys/timerfd.h>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

bool Ticks(const platform::PeriodicTimer& timer, std::chrono::milliseconds wait) {
    pollfd fd{timer.Fd(), POLLIN, 0};
    return poll(&fd, 1, static_cast<int>(wait.count())) == 1 && timer.Expired();
}

TEST(TimerSlot, RunsFromWhenTheWindowIsShown) {
    platform::TimerSlot slot;
    const platform::PeriodicTimer early(1ms);
    slot.Attach(early);
    EXPECT_EQ(slot.Timer(), &early);
    EXPECT_FALSE(Ticks(early, 20ms)) << "ticked before the window was shown";
    slot.Start();
    EXPECT_TRUE(Ticks(early, 5s));
    slot.Detach(early);

    const platform::PeriodicTimer late(1ms);
    slot.Attach(late);
    EXPECT_TRUE(Ticks(late, 5s)) << "a timer made after the window was shown runs at once";
    EXPECT_FALSE(late.Expired() && late.Expired()) << "several ticks read as one";
    slot.Detach(late);
    EXPECT_EQ(slot.Timer(), nullptr);
}

// Until the next tick, as the kernel counts it down.
std::chrono::nanoseconds Remaining(const platform::PeriodicTimer& timer) {
    itimerspec setting{};
    EXPECT_EQ(timerfd_gettime(timer.Fd(), &setting), 0);
    return std::chrono::seconds(setting.it_value.tv_sec) +
           std::chrono::nanoseconds(setting.it_value.tv_nsec);
}

// A resize after the window was shown starts it again; the ticks keep their
// period from the first showing. Had the second start armed the timer anew,
// more would remain of the period than before it.
TEST(TimerSlot, StartsOnce) {
    constexpr auto kInterval = std::chrono::hours(1);
    platform::TimerSlot slot;
    const platform::PeriodicTimer timer(kInterval);
    slot.Attach(timer);
    slot.Start();
    std::chrono::nanoseconds before = Remaining(timer);
    while (before > kInterval - 50ms) {
        std::this_thread::sleep_for(5ms);
        before = Remaining(timer);
    }
    slot.Start();
    EXPECT_LE(Remaining(timer), before);
    slot.Detach(timer);
}

TEST(TimerSlot, HoldsOneTimer) {
    platform::TimerSlot slot;
    const platform::PeriodicTimer first(10ms);
    const platform::PeriodicTimer second(10ms);
    slot.Attach(first);
    try {
        slot.Attach(second);
        ADD_FAILURE() << "a second timer was taken";
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.what(), "could not create timer: the window has one already");
    }
    slot.Detach(second);
    EXPECT_EQ(slot.Timer(), &first) << "letting go of a timer not in the slot";
    slot.Detach(first);
    slot.Attach(second);
    EXPECT_EQ(slot.Timer(), &second);
    slot.Detach(second);
}

}  // namespace
