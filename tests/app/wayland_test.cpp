// The program as a user runs it on a Wayland desktop: the built binary on a
// private weston with no X display, looked at through the compositor's
// screenshots and its protocol log; and the choice between Wayland and X.
#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <regex>
#include <signal.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xtest.h>

#include "tests/app/picture.h"
#include "tests/app/program_run.h"
#include "tests/support/weston.h"

namespace {

using apptest::FrameRateCaption;
using apptest::kStartDeadline;
using testsupport::Eventually;
using testsupport::Process;
using testsupport::ProtocolLog;
using testsupport::Weston;

constexpr platform::Rgb kOuterDark{160, 160, 160};  // the top-left of the drawing area's border
constexpr int kTitleBar = 24;                       // libdecor's own, on weston

// The part of a screenshot from the drawing area's top-left corner on: the
// first pixel of the border's colour down the left edge, below the title bar.
std::optional<testsupport::Image> DrawingArea(const testsupport::Image& shot) {
    for (int y = 0; y < shot.Height; ++y) {
        if (shot.At(0, y) != kOuterDark) {
            continue;
        }
        testsupport::Image area;
        area.Width = shot.Width;
        area.Height = shot.Height - y;
        area.Pixels.assign(shot.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * shot.Width,
                           shot.Pixels.end());
        return area;
    }
    return std::nullopt;
}

bool AnyFrameRate(const std::vector<std::string>& titles) {
    return std::any_of(titles.begin(), titles.end(), [](const std::string& t) {
        return std::regex_match(t, FrameRateCaption());
    });
}

// Starts the program on the compositor and returns once its frames run:
// the title shows a rate.
void StartOn(const Weston& weston, const ProtocolLog& log, std::optional<Process>& program) {
    program.emplace(std::vector<std::string>{testsupport::ProgramPath()},
                    weston.ClientEnvironment());
    ASSERT_TRUE(Eventually([&] { return AnyFrameRate(log.Titles()); }, kStartDeadline))
        << program->Output();
}

class ProgramOnWaylandTest : public testing::Test {
  protected:
    void Start() { StartOn(weston_, log_, program_); }

    Weston weston_;
    ProtocolLog log_{weston_};
    std::optional<Process> program_;
};

// Maximised under the compositor's own title bar: the drawing area fills
// the rest of the screen, a sunken border around black with the five
// circles, each a thin white outline.
TEST_F(ProgramOnWaylandTest, ShowsTheCirclesInABlackAreaOnAScreenshot) {
    Start();
    const std::optional<testsupport::Image> area = DrawingArea(weston_.Screenshot());
    ASSERT_TRUE(area) << "no drawing area on the screenshot";
    EXPECT_GT(area->Height, 700);
    EXPECT_EQ(apptest::SunkenBorderProblem(*area), "");
    const apptest::Ink ink = apptest::InkInside(*area);
    EXPECT_EQ(ink.Stray, 0);
    EXPECT_EQ(ink.Blobs, 5);
    EXPECT_GE(ink.White, 300);
    EXPECT_LE(ink.White, apptest::kMostInk);
    EXPECT_EQ(log_.AppIds(), std::vector<std::string>{"gravity"});
    EXPECT_EQ(program_->Output(), "");
}

// The caption is the initial text until the second frame, then the rate of
// about a hundred frames a second. The title is set whenever its text
// changes, and never again to the text it has.
TEST_F(ProgramOnWaylandTest, TitleGoesFromTheInitialCaptionToTheRate) {
    // Titles to watch: a second or two of frames.
    constexpr std::size_t kWatched = 150;
    Start();
    const auto before = log_.Titles().size();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> titles;
    ASSERT_TRUE(Eventually(
        [&] {
            titles = log_.Titles();
            return titles.size() >= before + kWatched;
        },
        kStartDeadline))
        << titles.size() - before << " titles set";
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(titles.front(), "Gravity ??? Tavik ???");
    for (std::size_t i = 1; i < titles.size(); ++i) {
        EXPECT_TRUE(std::regex_match(titles[i], FrameRateCaption())) << titles[i];
        EXPECT_NE(titles[i], titles[i - 1]) << "set again to the text it had";
    }
    // The rate jitters in its last digit, so the text changes on most frames.
    const double perSecond = static_cast<double>(titles.size() - before) / seconds;
    EXPECT_GT(perSecond, 10);
    EXPECT_LT(perSecond, 140);
    // One frame's rate jitters with the timer; the middle one is the pace.
    std::vector<double> rates;
    for (std::size_t i = before; i < titles.size(); ++i) {
        rates.push_back(apptest::CaptionRate(titles[i]));
    }
    ASSERT_FALSE(rates.empty());
    std::nth_element(rates.begin(), rates.begin() + static_cast<std::ptrdiff_t>(rates.size() / 2),
                     rates.end());
    EXPECT_NEAR(rates[rates.size() / 2], 100, 10);
}

TEST_F(ProgramOnWaylandTest, EndsWithOneLineWhenTheCompositorDies) {
    Start();
    weston_.Kill();
    const auto status = program_->Wait(apptest::kExitDeadline);
    ASSERT_TRUE(status) << "still running after the compositor died";
    EXPECT_EQ(*status, 1);
    const std::string output = program_->Output();
    EXPECT_TRUE(apptest::OneLine(output)) << output;
    EXPECT_EQ(
        output.rfind(
            "gravity: lost the connection to the Wayland compositor at " + weston_.Socket(), 0),
        0U)
        << output;
}

// The program on a weston that runs on a private X server, which gives it a
// pointer to click the buttons of the title bar (libdecor's own) with, as a
// user would.
class ProgramOnWestonWithAPointerTest : public testing::Test {
  protected:
    void Start() { StartOn(weston_, log_, program_); }

    // Clicks the button that many buttons (each a title bar high) from the
    // right end of the title bar: 0 closes, 1 maximises or restores.
    void ClickButton(int fromRight) {
        // The title bar: the program's sub-surface as tall as a title bar
        // and wider than any of its buttons.
        std::optional<std::array<int, 4>> bar;
        ASSERT_TRUE(Eventually([&] {
            for (const auto& box : weston_.SubsurfacesOf(program_->Pid())) {
                if (box[3] - box[1] == kTitleBar && box[2] - box[0] > 300) {
                    bar = box;
                }
            }
            return bar.has_value();
        }));
        const int px = (*bar)[2] - kTitleBar / 2 - 4 - 32 * fromRight;
        const int py = (*bar)[1] + kTitleBar / 2;
        // weston on X moves its pointer by the distance between X's motion
        // events: the first, to the origin, only starts the count.
        const std::size_t pointerEvents = log_.Lines(kPointerEvent);
        Fake(XCB_MOTION_NOTIFY, 0, 0, 0);
        Fake(XCB_MOTION_NOTIFY, 0, px, py);
        // The press goes where the window last saw the pointer.
        ASSERT_TRUE(Eventually([&] { return log_.Lines(kPointerEvent) > pointerEvents; }))
            << "the pointer never reached the window";
        Fake(XCB_BUTTON_PRESS, 1, 0, 0);
        Fake(XCB_BUTTON_RELEASE, 1, 0, 0);
    }

    // The drawing area on a screenshot: where its border's outer ring, dark
    // at the top and left, starts, and how far it runs.
    std::optional<std::array<int, 4>> AreaOnScreen() const {
        const testsupport::Image shot = weston_.Screenshot();
        for (int y = 0; y + 1 < shot.Height; ++y) {
            for (int x = 0; x + 1 < shot.Width; ++x) {
                if (shot.At(x, y) != kOuterDark || shot.At(x + 1, y) != kOuterDark ||
                    shot.At(x, y + 1) != kOuterDark) {
                    continue;
                }
                int right = x, bottom = y;
                while (right < shot.Width && shot.At(right, y) == kOuterDark) {
                    ++right;
                }
                while (bottom < shot.Height && shot.At(x, bottom) == kOuterDark) {
                    ++bottom;
                }
                return std::array<int, 4>{x, y, right - x + 1, bottom - y + 1};
            }
        }
        return std::nullopt;
    }

    testsupport::XServer x_{{.Width = 1280, .Height = 800}};
    Weston weston_{{.Width = 1280, .Height = 800, .XDisplay = x_.Display().c_str()}};
    ProtocolLog log_{weston_};
    testsupport::XClient client_{x_.Display()};
    std::optional<Process> program_;

  private:
    void Fake(std::uint8_t type, std::uint8_t detail, int px, int py) const {
        xcb_test_fake_input(client_.Connection(), type, detail, XCB_CURRENT_TIME, client_.Root(),
                            static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), 0);
        client_.Sync();
    }
    static constexpr const char* kPointerEvent = " ev wl_pointer@";
};

TEST_F(ProgramOnWestonWithAPointerTest, ClosingTheWindowEndsWithZero) {
    Start();
    ClickButton(0);
    const auto status = program_->Wait(apptest::kExitDeadline);
    ASSERT_TRUE(status) << "still running after the close button was clicked";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program_->Output(), "");
}

// Restored with the title bar's button, the drawing area takes the designed
// size at the output's density: the compositor lays the window out, and the
// program follows, drawing on.
TEST_F(ProgramOnWestonWithAPointerTest, RestoredTheAreaHasTheDesignedSize) {
    Start();
    const auto expect = [&](int width, int height, const char* state) {
        std::optional<std::array<int, 4>> area;
        EXPECT_TRUE(Eventually([&] {
            area = AreaOnScreen();
            return area && (*area)[2] == width && (*area)[3] == height;
        })) << state
            << ": the area is "
            << (area ? std::to_string((*area)[2]) + "x" + std::to_string((*area)[3]) : "not seen");
    };
    expect(1280, 800 - kTitleBar, "maximised");
    ClickButton(1);
    expect(932, 742, "restored");
    const auto before = log_.Titles().size();
    EXPECT_TRUE(Eventually([&] { return log_.Titles().size() > before + 10; }))
        << "no frames after the restore";
    EXPECT_TRUE(program_->Running()) << program_->Output();
}

// Which window system the program opens on, with both to be had.
struct Choice {
    const char* Name;
    bool WaylandDisplaySet;
    bool Wayland;  // expected
};

class BackendChoiceTest : public testing::TestWithParam<Choice> {};

TEST_P(BackendChoiceTest, WaylandWhenItsDisplayIsNamedOtherwiseX) {
    const Choice& choice = GetParam();
    testsupport::XServer x;
    Weston weston;
    ProtocolLog log(weston);
    auto env = weston.ClientEnvironment();
    env["DISPLAY"] = x.Display();
    if (!choice.WaylandDisplaySet) {
        env["WAYLAND_DISPLAY"] = std::nullopt;
    }
    apptest::Environment programEnv(env.begin(), env.end());
    Process program({testsupport::ProgramPath()}, programEnv);
    const testsupport::XClient client(x.Display());
    if (choice.Wayland) {
        EXPECT_TRUE(Eventually([&] { return AnyFrameRate(log.Titles()); }, kStartDeadline))
            << program.Output();
        EXPECT_FALSE(client.FindWindow("gravity", std::chrono::milliseconds(300)));
    } else {
        EXPECT_TRUE(client.FindWindow("gravity", kStartDeadline)) << program.Output();
        EXPECT_TRUE(log.Titles().empty());
    }
    EXPECT_TRUE(program.Running()) << program.Output();
}

INSTANTIATE_TEST_SUITE_P(Sessions, BackendChoiceTest,
                         testing::Values(Choice{"BothNamed", true, true},
                                         Choice{"WaylandDisplayUnset", false, false}),
                         [](const testing::TestParamInfo<Choice>& p) { return p.param.Name; });

}  // namespace
