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
#include <thread>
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
std::optional<platform::Image> DrawingArea(const platform::Image& shot) {
    for (int y = 0; y < shot.Height; ++y) {
        if (shot.At(0, y) != kOuterDark) {
            continue;
        }
        platform::Image area;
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

class ProgramOnWaylandTest : public testing::Test {
  protected:
    // Started when the frames are running: the title shows a rate.
    void Start() {
        program_.emplace(std::vector<std::string>{testsupport::ProgramPath()},
                         weston_.ClientEnvironment());
        ASSERT_TRUE(Eventually([&] { return AnyFrameRate(log_.Titles()); }, kStartDeadline))
            << program_->Output();
    }

    Weston weston_;
    ProtocolLog log_{weston_};
    std::optional<Process> program_;
};

// Maximised under the compositor's own title bar: the drawing area fills
// the rest of the screen, a sunken border around black with the five
// circles, each a thin white outline.
TEST_F(ProgramOnWaylandTest, ShowsTheCirclesInABlackAreaOnAScreenshot) {
    Start();
    const std::optional<platform::Image> area = DrawingArea(weston_.Screenshot());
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

// The caption is the initial text until the second frame, then the rate,
// set about a hundred times a second.
TEST_F(ProgramOnWaylandTest, TitleGoesFromTheInitialCaptionToTheRateEveryFrame) {
    Start();
    const auto before = log_.Titles().size();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto titles = log_.Titles();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.front(), "Gravity ??? Tavik ???");
    for (std::size_t i = 1; i < titles.size(); ++i) {
        EXPECT_TRUE(std::regex_match(titles[i], FrameRateCaption())) << titles[i];
    }
    const double perSecond = static_cast<double>(titles.size() - before) / seconds;
    EXPECT_GT(perSecond, 60);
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

TEST_F(ProgramOnWaylandTest, EndsWithinASecondWithOneLineWhenTheCompositorDies) {
    Start();
    const auto killed = std::chrono::steady_clock::now();
    weston_.Kill();
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - killed);
    const auto status =
        program_->Wait(std::max(std::chrono::milliseconds(0), std::chrono::seconds(1) - spent));
    ASSERT_TRUE(status) << "still running a second after the compositor died";
    EXPECT_EQ(*status, 1);
    const std::string output = program_->Output();
    EXPECT_TRUE(apptest::OneLine(output)) << output;
    EXPECT_EQ(
        output.rfind(
            "gravity: lost the connection to the Wayland compositor at " + weston_.Socket(), 0),
        0U)
        << output;
}

// Closed with the close button of its title bar (libdecor's own, on weston),
// clicked as a user would: weston runs on a private X server here, which
// gives it a pointer.
TEST(ProgramOnWestonWithAPointerTest, ClosingTheWindowEndsWithZero) {
    testsupport::XServer x({.Width = 1280, .Height = 800});
    const Weston weston({.Width = 1280, .Height = 800, .XDisplay = x.Display().c_str()});
    const ProtocolLog log(weston);
    Process program({testsupport::ProgramPath()}, weston.ClientEnvironment());
    ASSERT_TRUE(Eventually([&] { return AnyFrameRate(log.Titles()); }, kStartDeadline))
        << program.Output();

    // The title bar: the program's sub-surface as wide as the window and as
    // tall as a title bar; the close button is at its right end.
    std::optional<std::array<int, 4>> bar;
    ASSERT_TRUE(Eventually([&] {
        for (const auto& box : weston.SubsurfacesOf(program.Pid())) {
            if (box[3] - box[1] == kTitleBar && box[2] - box[0] > 600) {
                bar = box;
            }
        }
        return bar.has_value();
    }));
    const testsupport::XClient client(x.Display());
    xcb_connection_t* c = client.Connection();
    const auto fake = [&](std::uint8_t type, std::uint8_t detail, int px, int py) {
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, client.Root(),
                            static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), 0);
        client.Sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    const int px = (*bar)[2] - kTitleBar / 2 - 4;
    const int py = (*bar)[1] + kTitleBar / 2;
    // weston on X moves its pointer by the distance between X's motion
    // events: the first, to the origin, only starts the count.
    fake(XCB_MOTION_NOTIFY, 0, 0, 0);
    fake(XCB_MOTION_NOTIFY, 0, px, py);
    fake(XCB_BUTTON_PRESS, 1, 0, 0);
    fake(XCB_BUTTON_RELEASE, 1, 0, 0);
    const auto status = program.Wait(apptest::kExitDeadline);
    ASSERT_TRUE(status) << "still running after the close button was clicked";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program.Output(), "");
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
