// Form1 in-process through a storm of resizes, minimising and restoring,
// another window over its own and the window manager coming and going, all
// between its frames. Once the desktop has calmed down, the frame is as
// right as ever: the surface behind is blank, the front one holds the five
// circles and nothing else, and the window shows the front surface, also
// after it was covered and uncovered, and minimised and restored, at the
// size it settled at (where only its exposures can repaint it).
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/reliability/form1_run.h"
#include "tests/reliability/storm.h"
#include "tests/support/inspection.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using reliability::Act;

// Frames in a row that a state must last before the next beat.
constexpr int kSteadyFrames = 5;

class Form1StormTest : public reliability::ManagedForm1Test {};

TEST_F(Form1StormTest, FrameIsRightOnceTheStormIsOver) {
    testsupport::Form1Harness harness(*window_, *form_);
    const testsupport::XClient client(Server().Display());
    xcb_window_t target = XCB_NONE;
    std::unique_ptr<reliability::Storm> storm;

    // The form has the window's size, and both surfaces follow it.
    const auto laidOut = [&] {
        const testsupport::Geometry g = client.WindowGeometry(target);
        return window_->ClientWidth() == g.Width && window_->ClientHeight() == g.Height &&
               Front().InnerWidth() == g.Width - 4 && Front().InnerHeight() == g.Height - 4 &&
               Behind().InnerWidth() == g.Width - 4 && Behind().InnerHeight() == g.Height - 4;
    };
    const auto always = [] { return true; };
    const auto shown = [&] { return client.ShownWhole(target) && laidOut(); };
    struct Beat {
        const char* Name;
        std::function<void()> Start;
        std::function<bool()> Holds;  // for kSteadyFrames frames before the next beat
        bool ShowsFront;              // the window must show the front surface then
    };
    const std::vector<Beat> beats = {
        {"settled", [&] { EXPECT_EQ(storm->Settle(), ""); }, shown, true},
        {"covered", [&] { storm->Do(Act::CoverAll); }, always, false},
        {"uncovered", [&] { storm->Do(Act::Uncover); }, shown, true},
        {"minimised", [&] { storm->Do(Act::Minimise); }, [&] { return !client.Viewable(target); },
         false},
        {"restored", [&] { storm->Do(Act::Restore); }, shown, true},
    };

    auto stormEnd = Clock::now();
    std::size_t beat = 0;
    bool started = false, checkSurfaces = false, done = false;
    int steady = 0;
    auto deadline = Clock::now();
    harness.BeforeFrame = [&](int frame) {
        const auto now = Clock::now();
        if (!storm) {
            target = client.FindWindow("gravity", 5s).value_or(XCB_NONE);
            if (target == XCB_NONE) {
                ADD_FAILURE() << "no window with the class gravity";
                harness.Finish();
                return;
            }
            storm = std::make_unique<reliability::Storm>(Server(), target);
            stormEnd = now + 5s;
        }
        if (now < stormEnd) {
            if (frame % 3 == 0) {
                storm->Step();
            }
            return;
        }
        if (checkSurfaces) {
            // The start of the frame after the checked one: what that frame
            // left on the screen.
            EXPECT_EQ(testsupport::WindowShowsSurface(testsupport::Capture(*window_),
                                                      testsupport::Capture(Front())),
                      "")
                << "at the end";
            done = true;
            harness.Finish();
            return;
        }
        const Beat& b = beats.at(beat);
        if (!started) {
            b.Start();
            client.Sync();
            started = true;
            steady = 0;
            deadline = now + 10s;
            return;
        }
        steady = b.Holds() ? steady + 1 : 0;
        if (steady < kSteadyFrames) {
            if (now > deadline) {
                ADD_FAILURE() << "not " << b.Name << ": the form has the client area as "
                              << window_->ClientWidth() << "x" << window_->ClientHeight()
                              << ", the window is " << client.WindowGeometry(target).Width << "x"
                              << client.WindowGeometry(target).Height << ", shown whole "
                              << client.ShownWhole(target);
                harness.Finish();
            }
            return;
        }
        if (b.ShowsFront) {
            EXPECT_EQ(testsupport::WindowShowsSurface(testsupport::Capture(*window_),
                                                      testsupport::Capture(Front())),
                      "")
                << b.Name;
        }
        started = false;
        checkSurfaces = ++beat == beats.size();
    };
    harness.AfterFrame = [&](int frame) {
        if (checkSurfaces) {
            EXPECT_TRUE(testsupport::AllBlack(testsupport::Capture(Behind()))) << "frame " << frame;
            EXPECT_TRUE(testsupport::Capture(Front()).Pixels == Expected().Pixels)
                << "frame " << frame;
        }
    };
    EXPECT_EQ(RunForm(harness), "");
    EXPECT_TRUE(done) << "the checks were not reached";
    ASSERT_TRUE(storm);
    EXPECT_EQ(storm->OwnErrors(), 0);
    static_cast<void>(std::printf("storm: %s\n", storm->Tally().c_str()));
}

}  // namespace
