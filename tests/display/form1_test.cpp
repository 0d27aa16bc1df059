// Form1 and its frame on a real window, on a private Xvfb.
#include <algorithm>
#include <deque>
#include <functional>

#include <gtest/gtest.h>

#include "display/main_window.h"
#include "platform/inspection.h"
#include "tests/support/bodies.h"
#include "tests/support/form1_harness.h"
#include "tests/support/window_fixture.h"

namespace {

using platform::Image;
using platform::kBlack;
using platform::kWhite;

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

class Form1Test : public testsupport::XServerTest, protected testsupport::Form1Fixture {
  protected:
    void SetUp() override { Open(clock_); }
    void TearDown() override { Close(); }
};

TEST_F(Form1Test, LoadBuildsTheSceneForTheDesignedSurface) {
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
        // Without a window manager the window keeps its designed size.
        for (const auto& surface : form_->Picture1) {
            EXPECT_EQ(surface->InnerWidth(), 932 - 4);
            EXPECT_EQ(surface->InnerHeight(), 742 - 4);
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

class Frames : public Form1Test, public testing::WithParamInterface<Scene> {};

// After every frame the surface behind is blank and the front one holds the
// five circles, nothing more; once the window is on the screen, it shows the
// front surface, and each flip repainted only around the circles.
TEST_P(Frames, BehindIsBlankAndFrontHoldsTheCircles) {
    constexpr int kShownFrames = 12;
    const testsupport::XClient client(Server().Display());
    testsupport::ShownWatch watch(client, *window_, display::kForm1Design.Class);
    testsupport::Form1Harness harness(*window_, *form_);
    harness.AfterLoad = [&] { GetParam().arrange(form_->Bodies); };
    int shown = 0;
    harness.AfterFrame = [&](int frame) {
        EXPECT_EQ(form_->SecondInFront, frame % 2 == 0 ? 1 : 0);
        EXPECT_TRUE(testsupport::AllBlack(platform::Capture(Behind()))) << "frame " << frame;
        EXPECT_TRUE(platform::Capture(Front()).Pixels == Expected().Pixels) << "frame " << frame;
    };
    harness.BeforeFrame = [&](int frame) {
        if (!watch.Shown()) {
            if (frame == 1000) {
                ADD_FAILURE() << "the window was not shown in " << frame << " frames";
                harness.Finish();
            }
            return;
        }
        EXPECT_EQ(testsupport::WindowShowsSurface(platform::Capture(*window_),
                                                  platform::Capture(Front())),
                  "")
            << "frame " << frame;
        // Old and new circles: five bodies of at most 58 x 58 pixels each.
        const platform::RepaintStatistics repaint = platform::LastRepaint(*window_);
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
                          }}),
    [](const testing::TestParamInfo<Scene>& p) { return p.param.name; });

TEST_F(Form1Test, ResizeLaysOutBothSurfacesAndMovesNoBody) {
    testsupport::XClient client(Server().Display());
    const std::pair<int, int> sizes[] = {{600, 400}, {1, 1}, {3, 3}, {1500, 1000}};
    testsupport::Form1Harness harness(*window_, *form_, 40);
    simulation::Bodies beforeResize{};
    std::size_t next = 0;
    int laidOut = 0;
    harness.BeforeFrame = [&](int frame) {
        if (frame % 8 == 4 && next < std::size(sizes)) {
            const auto window = client.FindWindow("gravity", std::chrono::seconds(2));
            ASSERT_TRUE(window);
            client.Resize(*window, sizes[next].first, sizes[next].second);
            client.Sync();
            ++next;
        }
    };
    harness.BeforeResize = [&] { beforeResize = form_->Bodies; };
    harness.AfterResize = [&] {
        if (next == 0) {
            return;  // the first layout, when the window is shown
        }
        EXPECT_TRUE(testsupport::Identical(beforeResize, form_->Bodies));
        const auto [width, height] = sizes[next - 1];
        EXPECT_EQ(window_->ClientWidth(), width);
        for (const auto& surface : form_->Picture1) {
            EXPECT_EQ(surface->InnerWidth(), std::max(0, width - 4));
            EXPECT_EQ(surface->InnerHeight(), std::max(0, height - 4));
        }
        ++laidOut;
    };
    harness.AfterFrame = [&](int frame) {
        // The frame after a resize erases exactly as any other.
        if (Behind().InnerWidth() > 0) {
            EXPECT_TRUE(testsupport::AllBlack(platform::Capture(Behind()))) << "frame " << frame;
        }
    };
    EXPECT_EQ(RunForm(harness), "");
    EXPECT_EQ(laidOut, static_cast<int>(std::size(sizes)));
}

TEST_F(Form1Test, CaptionShowsTheRateFromTheSecondFrame) {
    TearDown();
    // Two readings a frame: before the caption, and after it for LastTime.
    ScriptedClock clock({100.0, 100.001,      // first frame: no rate yet
                         100.011, 100.0115,   // 10 ms: 100 a second
                         100.0115, 100.0116,  // no time passed: keep the text
                         100.0116 + 1 / 64.1, 200.0});
    Open(clock);
    testsupport::XClient client(Server().Display());
    std::vector<std::string> captions;
    std::vector<std::optional<double>> lastTimes;
    testsupport::Form1Harness harness(*window_, *form_, 4);
    const auto caption = [&] {
        testsupport::SyncWindow(*window_);
        const auto window = client.FindWindow("gravity", std::chrono::seconds(2));
        return window ? client.StringProperty(*window, "_NET_WM_NAME") + "|" +
                            client.StringProperty(*window, "WM_NAME")
                      : std::string("no window");
    };
    harness.BeforeFrame = [&](int) { captions.push_back(caption()); };
    harness.AfterFrame = [&](int) { lastTimes.push_back(form_->LastTime); };
    EXPECT_EQ(RunForm(harness), "");
    captions.push_back(caption());

    const std::vector<std::string> expected = {"Gravity ??? Tavik ???|Gravity ??? Tavik ???",
                                               "Gravity ??? Tavik ???|Gravity ??? Tavik ???",
                                               "fps:100.0|fps:100.0", "fps:100.0|fps:100.0",
                                               "fps:64.1|fps:64.1"};
    EXPECT_EQ(captions, expected);
    // LastTime is the reading taken after the caption was set.
    EXPECT_EQ(lastTimes[0], 100.001);
    EXPECT_EQ(lastTimes[1], 100.0115);
    EXPECT_EQ(lastTimes[3], 200.0);
}

}  // namespace
