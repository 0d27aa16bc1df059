// Form1 and its frame on a real window, on both backends from one fixture: a
// private Xvfb and a private headless weston.
#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "display/main_window.h"
#include "tests/support/bodies.h"
#include "tests/support/display_server.h"
#include "tests/support/form1_harness.h"
#include "tests/support/inspection.h"

namespace {

using platform::kBlack;
using platform::kWhite;
using testsupport::Backend;
using testsupport::Image;

// A clock that gives the readings it is told, then repeats the last.
class ScriptedClock final : public platform::Clock {
  public:
    explicit ScriptedClock(std::deque<double> readings) : readings_(std::move(readings)) {}
    double Seconds() override {
        if (readings_.size() > 1) {
            const double now = readings_.front();
            readings_.pop_front();
            return now;
        }
        return readings_.front();
    }

  private:
    std::deque<double> readings_;
};

std::string BackendName(const testing::TestParamInfo<Backend>& p) {
    return testsupport::Name(p.param);
}

class Form1Test : public testing::TestWithParam<Backend>, protected testsupport::Form1Fixture {
  protected:
    void SetUp() override {
        Server().BecomeClient();
        Open(clock_);
    }
    void TearDown() override { Close(); }
    testsupport::DisplayServer& Server() const { return testsupport::SharedServer(GetParam()); }
    // The size the maximised window is first shown at: X without a window
    // manager keeps the designed size, weston gives its output.
    std::pair<int, int> FirstSize() const { return Server().MaximisedSize(932, 742); }
    // The caption under every name the server has it, if they agree.
    std::string Caption() const {
        testsupport::SyncWindow(*window_);  // the server has the captions the window set
        const std::vector<std::string> names = Server().Captions("gravity");
        const bool agree = std::all_of(names.begin(), names.end(),
                                       [&](const std::string& n) { return n == names.front(); });
        if (agree) {
            return names.front();
        }
        std::string all;
        for (const std::string& n : names) {
            all += (all.empty() ? "" : " | ") + n;
        }
        return "disagree: " + all;
    }
};

TEST_P(Form1Test, LoadBuildsTheSceneForTheDesignedSurface) {
    testsupport::Form1Harness harness(*window_, *form_, 1);
    harness.AfterLoad = [&] {
        simulation::Bodies expected{};
        simulation::BuildScene(expected, 885, 717);
        EXPECT_TRUE(testsupport::Identical(form_->Bodies, expected));
        ASSERT_TRUE(form_->Picture1[1]);
        EXPECT_EQ(form_->Picture1[1]->InnerWidth(), 885);
        EXPECT_EQ(form_->Picture1[1]->InnerHeight(), 717);
    };
    int resizes = 0;
    harness.AfterResize = [&] {
        ++resizes;
        const auto [width, height] = FirstSize();
        for (const auto& surface : form_->Picture1) {
            EXPECT_EQ(surface->InnerWidth(), width - 4);
            EXPECT_EQ(surface->InnerHeight(), height - 4);
        }
    };
    harness.BeforeFrame = [&](int) { EXPECT_EQ(resizes, 1) << "laid out before the first frame"; };
    EXPECT_EQ(RunForm(harness), "");
    EXPECT_EQ(form_->SecondInFront, 1);
}

struct Scene {
    const char* name;
    std::function<void(simulation::Bodies&)> arrange;
};

class Frames : public testing::TestWithParam<std::tuple<Backend, Scene>>,
               protected testsupport::Form1Fixture {
  protected:
    void SetUp() override {
        testsupport::SharedServer(std::get<0>(GetParam())).BecomeClient();
        Open(clock_);
    }
    void TearDown() override { Close(); }
    const Scene& TheScene() const { return std::get<1>(GetParam()); }
};

// After every frame the surface behind is blank and the front one holds the
// five circles, nothing more; once the window is on the screen, it shows the
// front surface whenever it has shown what was drawn (on Wayland, at the
// compositor's pace: frames drawn meanwhile go into one repaint), and each
// repaint covered only the circles.
TEST_P(Frames, BehindIsBlankAndFrontHoldsTheCircles) {
    constexpr int kShownFrames = 12;
    testsupport::ShownWatch watch(
        [&] {
            return testsupport::SharedServer(std::get<0>(GetParam()))
                .ShownWhole(display::kForm1Design.Class);
        },
        *window_);
    testsupport::Form1Harness harness(*window_, *form_);
    harness.AfterLoad = [&] { TheScene().arrange(form_->Bodies); };
    int shown = 0;
    harness.AfterFrame = [&](int frame) {
        EXPECT_EQ(form_->SecondInFront, frame % 2 == 0 ? 1 : 0);
        EXPECT_TRUE(testsupport::AllBlack(testsupport::Capture(Behind()))) << "frame " << frame;
        EXPECT_TRUE(testsupport::Capture(Front()).Pixels == Expected().Pixels) << "frame " << frame;
    };
    harness.BeforeFrame = [&](int frame) {
        if (frame == 1000) {
            ADD_FAILURE() << "the window showed " << shown << " frames of " << frame;
            harness.Finish();
            return;
        }
        if (!watch.Shown() || !testsupport::Presented(*window_)) {
            return;
        }
        EXPECT_EQ(testsupport::WindowShowsSurface(testsupport::Capture(*window_),
                                                  testsupport::Capture(Front())),
                  "")
            << "frame " << frame;
        // Old and new circles: five bodies of at most 58 x 58 pixels each.
        const testsupport::RepaintStatistics repaint = testsupport::LastRepaint(*window_);
        EXPECT_LE(repaint.Pixels, 2 * 5 * 58 * 58) << "frame " << frame;
        if (++shown == kShownFrames) {
            harness.Finish();
        }
    };
    EXPECT_EQ(RunForm(harness), "");
    EXPECT_EQ(shown, kShownFrames);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, Frames,
    testing::Combine(
        testing::ValuesIn(testsupport::kBackends),
        testing::Values(Scene{"Start", [](simulation::Bodies&) {}},
                        // Circles overlapping on screen are all erased.
                        Scene{"Overlapping",
                              [](simulation::Bodies& bodies) {
                                  for (std::size_t n = 0; n < bodies.size(); ++n) {
                                      bodies[n].X = 300 + 9.5 * static_cast<double>(n);
                                      bodies[n].Y = 300 + 4.25 * static_cast<double>(n);
                                  }
                              }},
                        // Without motion the same circles are redrawn on alternate surfaces.
                        Scene{"Still",
                              [](simulation::Bodies& bodies) {
                                  for (simulation::Body& b : bodies) {
                                      b.VX = b.VY = 0;
                                      b.Weight = 1e-300;  // and no pull worth a pixel
                                  }
                                  bodies[0].X = 100;
                                  bodies[4].X = 700;
                              }},
                        // Bodies far outside the area, partly or wholly.
                        Scene{"Outside",
                              [](simulation::Bodies& bodies) {
                                  bodies[0].X = -20;
                                  bodies[1].X = 1e6;
                                  bodies[2].Y = 70000;
                                  bodies[3].X = -1e12;
                                  bodies[4].Y = 900;
                              }})),
    [](const testing::TestParamInfo<std::tuple<Backend, Scene>>& p) {
        return testsupport::Name(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
    });

// Every layout, the first one and those of sizes given from outside (on X;
// on Wayland only the compositor lays the window out), covers the client
// area with both surfaces and leaves the bodies where they were.
TEST_P(Form1Test, ResizeLaysOutBothSurfacesAndMovesNoBody) {
    const std::pair<int, int> sizes[] = {FirstSize(), {600, 400}, {1, 1}, {3, 3}, {1500, 1000}};
    testsupport::Form1Harness harness(*window_, *form_, 40);
    simulation::Bodies beforeResize{};
    std::size_t asked = 1;  // the first size is not asked for
    std::size_t laidOut = 0;
    bool resizable = true;
    harness.BeforeFrame = [&](int frame) {
        if (frame % 8 == 4 && asked < std::size(sizes) && resizable) {
            resizable = Server().Resize("gravity", sizes[asked].first, sizes[asked].second);
            asked += resizable ? 1 : 0;
        }
    };
    harness.BeforeResize = [&] { beforeResize = form_->Bodies; };
    harness.AfterResize = [&] {
        ASSERT_LT(laidOut, std::size(sizes));
        if (laidOut > 0) {
            EXPECT_TRUE(testsupport::Identical(beforeResize, form_->Bodies));
        }
        const auto [width, height] = sizes[laidOut];
        EXPECT_EQ(window_->ClientWidth(), width);
        EXPECT_EQ(window_->ClientHeight(), height);
        for (const auto& surface : form_->Picture1) {
            EXPECT_EQ(surface->InnerWidth(), std::max(0, width - 4));
            EXPECT_EQ(surface->InnerHeight(), std::max(0, height - 4));
        }
        ++laidOut;
    };
    harness.AfterFrame = [&](int frame) {
        // The frame after a resize erases exactly as any other.
        if (Behind().InnerWidth() > 0) {
            EXPECT_TRUE(testsupport::AllBlack(testsupport::Capture(Behind()))) << "frame " << frame;
        }
    };
    EXPECT_EQ(RunForm(harness), "");
    EXPECT_EQ(laidOut, asked);
}

TEST_P(Form1Test, CaptionShowsTheRateFromTheFirstFrame) {
    TearDown();
    // Two readings a frame: before the caption, and after it for LastTime.
    ScriptedClock clock({100.0, 100.001,      // first frame: no interval, a rate of 0
                         100.011, 100.0115,   // 10 ms: 100 a second
                         100.0115, 100.0116,  // no time passed: keep the text
                         100.0116 + 1 / 64.1, 200.0});
    Open(clock);
    std::vector<std::string> captions;
    std::vector<std::optional<double>> lastTimes;
    testsupport::Form1Harness harness(*window_, *form_, 4);
    harness.BeforeFrame = [&](int) { captions.push_back(Caption()); };
    harness.AfterFrame = [&](int) { lastTimes.push_back(form_->LastTime); };
    EXPECT_EQ(RunForm(harness), "");
    captions.push_back(Caption());

    // A caption reaches the window system within a refresh of the screen,
    // or with the next frame the compositor asks for: a reading may still
    // show an earlier caption, never a later one or another text; the last,
    // after the window closed, is the newest.
    const std::vector<std::string> expected = {"Gravity ??? Tavik ???", "fps:0.0", "fps:100.0",
                                               "fps:100.0", "fps:64.1"};
    ASSERT_EQ(captions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto upTo = expected.begin() + static_cast<std::ptrdiff_t>(i) + 1;
        EXPECT_NE(std::find(expected.begin(), upTo, captions[i]), upTo)
            << "frame " << i << ": " << captions[i];
    }
    EXPECT_EQ(captions.back(), expected.back());
    // LastTime is the reading taken after the caption was set.
    EXPECT_EQ(lastTimes[0], 100.001);
    EXPECT_EQ(lastTimes[1], 100.0115);
    EXPECT_EQ(lastTimes[3], 200.0);
}

INSTANTIATE_TEST_SUITE_P(Backends, Form1Test, testing::ValuesIn(testsupport::kBackends),
                         BackendName);

}  // namespace
