// The order of a frame in the event loop, on a pipe standing in for a window
// system's connection (each byte an event) and the loop's real timer: every
// event that has arrived, the size once, the tick if it woke the loop, one
// repaint, the hand-over; no sleep, and no tick, when the connection has
// events queued; a sleep no longer than the hand-over asks.
#include "platform/event_loop.h"

#include <chrono>
#include <cstddef>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Writes what the loop asks of it: B(egin), an event's byte ('-' when none
// was left), S(ize), R(epaint), H(and over), P(repare to sleep), w/W (woken,
// readable or not), F(lush), and T for the tick. The byte 'q' closes the
// window, as does a hand-over once the sleep limits it was given are used.
class Recorder final : public platform::EventSource,
                       public platform::FrameSteps,
                       public platform::EventHandler {
  public:
    Recorder(platform::EventLoop& loop, const std::string& events, std::vector<bool> prepared,
             std::vector<std::chrono::milliseconds> limits)
        : loop_(loop), prepared_(std::move(prepared)), limits_(std::move(limits)) {
        EXPECT_EQ(pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0);
        EXPECT_EQ(write(fds_[1], events.data(), events.size()),
                  static_cast<ssize_t>(events.size()));
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder() {
        close(fds_[0]);
        close(fds_[1]);
    }

    const std::string& Log() const { return log_; }

    int Fd() const override { return fds_[0]; }
    bool DispatchArrived() override {
        char event = 0;
        if (read(fds_[0], &event, 1) != 1) {
            log_ += '-';
            return false;
        }
        log_ += event;
        if (event == 'q') {
            loop_.Stop();
        }
        return true;
    }
    bool PrepareToSleep() override {
        log_ += 'P';
        const bool ready = prepares_ >= prepared_.size() || prepared_[prepares_];
        ++prepares_;
        return ready;
    }
    void Woken(bool readable) override { log_ += readable ? 'W' : 'w'; }
    void Flush() override { log_ += 'F'; }
    void Begin() override { log_ += 'B'; }
    void ApplySize() override { log_ += 'S'; }
    bool Repaint() override {
        log_ += 'R';
        return false;
    }
    std::chrono::milliseconds HandOver(bool /*atOnce*/) override {
        log_ += 'H';
        if (limits_.empty()) {
            return platform::kNoSleepLimit;
        }
        if (handOvers_ == limits_.size()) {
            loop_.Stop();
            return platform::kNoSleepLimit;
        }
        return limits_[handOvers_++];
    }
    void Load() override {}
    void Resize() override {}
    void Timer() override {
        log_ += 'T';
        loop_.Stop();
    }

  private:
    platform::EventLoop& loop_;
    std::vector<bool> prepared_;  // the answers of PrepareToSleep, then true
    std::size_t prepares_ = 0;
    std::vector<std::chrono::milliseconds> limits_;  // the hand-overs' answers
    std::size_t handOvers_ = 0;
    int fds_[2] = {-1, -1};
    std::string log_;
};

TEST(EventLoop, RunsEachFrameInOneOrder) {
    struct Case {
        const char* what;
        std::string events;
        std::vector<bool> prepared;
        std::chrono::milliseconds interval;  // the timer's
        std::vector<std::chrono::milliseconds> limits;
        std::string log;
    };
    const Case cases[] = {
        {"events, then the timer wakes it", "abc", {}, 1ms, {}, "Babc-SRHPw-STRHF"},
        {"closed by an event, the rest left", "aqz", {}, 1ms, {}, "BaqRHF"},
        {"events queued: no sleep, no tick", "a", {false}, 1ms, {}, "Ba-SRHP-SRHPw-STRHF"},
        {"the hand-over's limit ends the sleep", "", {}, 1h, {1ms, 0ms}, "B-SRHPw-SRHPw-SRHF"},
    };
    for (const Case& c : cases) {
        platform::EventLoop loop;
        Recorder recorder(loop, c.events, c.prepared, c.limits);
        const auto timer = loop.CreateTimer(c.interval);
        loop.StartTimer();
        loop.Run(recorder, recorder, recorder);
        EXPECT_EQ(recorder.Log(), c.log) << c.what;
    }
}

}  // namespace
