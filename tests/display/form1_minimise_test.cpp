// Form1 minimised and restored under openbox, in-process: while the window
// is minimised its client area counts as 0 x 0, so both surfaces are laid out
// empty and the frames, which go on, hold the bodies in place; restored, the
// surfaces cover the client area again and the scene is where it was.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "display/main_window.h"
#include "simulation/bodies.h"
#include "tests/support/bodies.h"
#include "tests/support/form1_harness.h"
#include "tests/support/inspection.h"
#include "tests/support/x_server.h"

namespace {

using namespace std::chrono_literals;

// Pixels a body may wander while held: it moves to and fro by a step a frame
// while the pull changes its speed a little (under 4 pixels in two seconds;
// flying on, the fastest body goes 150).
constexpr double kDrift = 10;
// Frames made while minimised: two seconds' worth, however slowly a loaded
// machine makes them.
constexpr int kHeldFrames = 200;

class Form1MinimiseTest : public testing::Test, protected testsupport::Form1Fixture {
  protected:
    // Started by the suite's first test: a server that cannot start fails
    // the test with the reason, where from SetUpTestSuite it would mark the
    // test skipped.
    void SetUp() override {
        if (server_ == nullptr) {
            server_ =
                new testsupport::XServer(testsupport::XServer::Options{.WindowManager = true});
        }
        setenv("DISPLAY", server_->Display().c_str(), 1);
        Open(clock_);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void TearDown() override { Close(); }

    static inline testsupport::XServer* server_ = nullptr;
};

TEST_F(Form1MinimiseTest, MinimisedAreaIsEmptyAndTheSceneWaits) {
    const testsupport::XClient client(server_->Display());
    std::optional<testsupport::ShownWatch> watch(std::in_place, client, *window_,
                                                 display::kForm1Design.Class);
    testsupport::Form1Harness harness(*window_, *form_);
    enum class Phase { Showing, Minimising, Minimised, Restoring, Restored } phase{};
    xcb_window_t target = XCB_NONE;
    std::pair<int, int> shownSize;
    simulation::Bodies held{}, restored{}, reference{};  // at minimising and restoring
    bool empty = false;                                  // laid out at 0 x 0
    int heldFrames = 0;
    harness.AfterResize = [&] {
        const int width = window_->ClientWidth(), height = window_->ClientHeight();
        for (const auto& surface : form_->Picture1) {
            EXPECT_EQ(surface->InnerWidth(), std::max(0, width - 4));
            EXPECT_EQ(surface->InnerHeight(), std::max(0, height - 4));
        }
        empty = width == 0 && height == 0;
        if (empty) {
            reference = held = form_->Bodies;
        }
    };
    harness.BeforeResize = [&] {
        if (empty) {
            restored = form_->Bodies;
        }
    };
    harness.BeforeFrame = [&](int frame) {
        if (frame == 1500) {
            ADD_FAILURE() << "stuck in phase " << static_cast<int>(phase);
            harness.Finish();
            return;
        }
        switch (phase) {
            case Phase::Showing:
                if (watch->Shown()) {
                    target = client.FindWindow("gravity", 1s).value_or(XCB_NONE);
                    shownSize = {window_->ClientWidth(), window_->ClientHeight()};
                    client.Minimise(target);
                    phase = Phase::Minimising;
                }
                break;
            case Phase::Minimising:
                if (empty) {
                    phase = Phase::Minimised;
                }
                break;
            case Phase::Minimised:
                EXPECT_TRUE(empty) << "laid out again while minimised, frame " << frame;
                if (++heldFrames == kHeldFrames) {
                    client.Activate(target);
                    phase = Phase::Restoring;
                }
                break;
            case Phase::Restoring:
                if (!empty) {
                    EXPECT_EQ(std::pair(window_->ClientWidth(), window_->ClientHeight()),
                              shownSize);
                    watch.emplace(client, *window_, display::kForm1Design.Class);
                    phase = Phase::Restored;
                }
                break;
            case Phase::Restored:
                if (watch->Shown()) {
                    EXPECT_EQ(testsupport::WindowShowsSurface(testsupport::Capture(*window_),
                                                              testsupport::Capture(Front())),
                              "");
                    harness.Finish();
                }
                break;
        }
    };
    // Every frame laid out empty runs the simulation on an area of 0 x 0.
    harness.AfterFrame = [&](int frame) {
        if (empty) {
            simulation::AttractionPass(reference);
            simulation::MovePass(reference, 0, 0);
            EXPECT_TRUE(testsupport::Identical(form_->Bodies, reference)) << "frame " << frame;
        }
    };
    EXPECT_EQ(RunForm(harness), "");
    EXPECT_EQ(phase, Phase::Restored);
    for (std::size_t n = 0; n < held.size(); ++n) {
        EXPECT_LT(std::hypot(restored[n].X - held[n].X, restored[n].Y - held[n].Y), kDrift)
            << "body " << n;
    }
    EXPECT_EQ(heldFrames, kHeldFrames) << "the frames stopped while minimised";
}

}  // namespace
