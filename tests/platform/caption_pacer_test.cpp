// When the newest caption reaches the window system, on a clock of the
// test's own: the loop is played as the window runs it, sleeping until the
// pacer's next moment or the next thing that happens, whichever comes first.
#include "platform/caption_pacer.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::CaptionPacer;

// At a time, either a text set or (no text) a frame the window system asked
// for.
struct Happening {
    int Ms;
    const char* Text;
};

using HandedOver = std::vector<std::pair<int, std::string>>;  // when, what

HandedOver Play(std::chrono::milliseconds period, const std::vector<Happening>& happenings) {
    CaptionPacer pacer(std::string::npos, period);
    const CaptionPacer::TimePoint start;
    HandedOver handed;
    const auto take = [&](CaptionPacer::TimePoint now, bool frame) {
        if (const std::string* text = pacer.Take(now, frame)) {
            handed.emplace_back(
                std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count(), *text);
        }
    };
    // The loop's sleeps up to a time, each as long as the pacer asks.
    CaptionPacer::TimePoint now = start;
    const auto sleepUntil = [&](CaptionPacer::TimePoint until) {
        while (const auto wait = pacer.Wait(now)) {
            if (now + *wait > until) {
                break;
            }
            now += *wait;
            take(now, false);
        }
        now = until;
    };
    for (const Happening& h : happenings) {
        sleepUntil(start + std::chrono::milliseconds(h.Ms));
        if (h.Text != nullptr) {
            pacer.Set(h.Text);
        }
        take(now, h.Text == nullptr);
    }
    sleepUntil(start + 1h);
    return handed;
}

TEST(CaptionPacer, HandsOverTheNewestTextAtMostOnceAPeriodAndWithinOne) {
    struct Case {
        const char* what;
        std::chrono::milliseconds period;
        std::vector<Happening> happenings;
        HandedOver handed;
    };
    constexpr const char* kFrame = nullptr;
    const Case cases[] = {
        {"the first text at once", 16ms, {{0, "a"}}, {{0, "a"}}},
        {"texts a period apart, each at once",
         16ms,
         {{0, "a"}, {20, "b"}, {40, "c"}},
         {{0, "a"}, {20, "b"}, {40, "c"}}},
        {"frames faster than the period: every other one, at no moment of its own",
         16ms,
         {{0, "a"}, {10, "b"}, {20, "c"}, {30, "d"}, {40, "e"}},
         {{0, "a"}, {20, "c"}, {40, "e"}}},
        {"a burst: its newest text a period after the first",
         16ms,
         {{0, "a"}, {5, "b"}, {10, "c"}, {30, "d"}, {31, "e"}},
         {{0, "a"}, {21, "c"}, {46, "e"}}},
        {"a stop: the last text still goes, a period on",
         16ms,
         {{0, "a"}, {3, "b"}},
         {{0, "a"}, {19, "b"}}},
        {"back to the text shown before the next was due: nothing",
         16ms,
         {{0, "a"}, {5, "b"}, {10, "a"}},
         {{0, "a"}}},
        {"identical text, however late: nothing", 16ms, {{0, "a"}, {50, "a"}}, {{0, "a"}}},
        {"frames carry the newest text at once",
         1000ms,
         {{0, "a"}, {5, "b"}, {8, kFrame}, {10, "c"}, {11, "d"}, {24, kFrame}},
         {{0, "a"}, {8, "b"}, {24, "d"}}},
        {"a frame with nothing new hands nothing over",
         1000ms,
         {{0, "a"}, {5, kFrame}, {6, "a"}, {7, kFrame}},
         {{0, "a"}}},
        {"without frames, once a second",
         1000ms,
         {{0, "a"}, {10, "b"}, {500, "c"}, {1200, "d"}, {1300, "e"}, {2500, "f"}},
         {{0, "a"}, {1010, "c"}, {2200, "e"}, {3500, "f"}}},
        {"a period beyond a second (a 0.1 Hz mode): a second all the same",
         10000ms,
         {{0, "a"}, {10, "b"}, {1500, "c"}},
         {{0, "a"}, {1010, "b"}, {2500, "c"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Play(c.period, c.happenings), c.handed) << c.what;
    }
}

TEST(CaptionPacer, KeepsTheNewestTextCutAndSaysWhenItChanges) {
    CaptionPacer pacer(6, 16ms);
    EXPECT_TRUE(pacer.Set("abcde\xC3\xA9"));
    EXPECT_EQ(pacer.Newest(), "abcde");
    EXPECT_FALSE(pacer.Set("abcde"));
    EXPECT_TRUE(pacer.Set("fps:1"));
}

TEST(CaptionPacer, NothingIsHandedOverBeforeATextIsSet) {
    CaptionPacer pacer(std::string::npos, 16ms);
    EXPECT_EQ(pacer.Take({}, true), nullptr);
    EXPECT_FALSE(pacer.Wait({}));
    EXPECT_TRUE(pacer.Set(""));
    ASSERT_NE(pacer.Take({}, false), nullptr);
}

}  // namespace
