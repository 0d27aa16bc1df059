// The program as a user runs it on a Wayland desktop: the built binary on a
// private weston with no X display, looked at through the compositor's
// screenshots and its protocol log; and the choice between Wayland and X.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/layers.h"
#include "platform/wayland/title_bar/decoration_layout.h"
#include "platform/wayland/title_bar/decoration_settings.h"
#include "tests/app/picture.h"
#include "tests/app/program_run.h"
#include "tests/app/wayland_run.h"
#include "tests/support/locale.h"
#include "tests/support/weston.h"

namespace {

using apptest::AnyFrameRate;
using apptest::FrameRateCaption;
using apptest::kStartDeadline;
using platform::wayland::decoration::kBarHeight;
using testsupport::Eventually;
using testsupport::Process;
using testsupport::ProtocolLog;
using testsupport::Weston;

// The top-left of the drawing area's border.
constexpr platform::Rgb kOuterDark = platform::kBorderOuterDark;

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

class ProgramOnWaylandTest : public testing::Test {
  protected:
    void Start() { apptest::StartOn(weston_, log_, program_); }

    Weston weston_;
    ProtocolLog log_{weston_};
    std::optional<Process> program_;
};

// Maximised under the program's own title bar (weston draws none): the
// drawing area fills the rest of the screen, a sunken border around black
// with the five circles, each a thin white outline, once the compositor has
// shown a frame with them (the first shows the area before the first tick).
// The app id names the desktop entry.
TEST_F(ProgramOnWaylandTest, ShowsTheCirclesInABlackAreaOnAScreenshot) {
    Start();
    std::optional<testsupport::Image> area;
    Eventually([&] {
        area = DrawingArea(weston_.Screenshot());
        return area && apptest::InkInside(*area).Blobs > 0;
    });
    ASSERT_TRUE(area) << "no drawing area on the screenshot";
    EXPECT_EQ(area->Height, 800 - kBarHeight);
    EXPECT_EQ(apptest::SunkenBorderProblem(*area), "");
    const apptest::Ink ink = apptest::InkInside(*area);
    EXPECT_EQ(ink.Stray, 0);
    EXPECT_EQ(ink.Blobs, 5);
    EXPECT_GE(ink.White, 300);
    EXPECT_LE(ink.White, apptest::kMostInk);
    EXPECT_EQ(log_.AppIds(), std::vector<std::string>{GRAVITY_APP_ID});
    EXPECT_TRUE(std::filesystem::exists(std::string(GRAVITY_SOURCE_DIR) + "/packaging/" +
                                        GRAVITY_APP_ID + ".desktop"))
        << "no desktop entry of the app id";
    EXPECT_EQ(program_->Output(), "");
}

class ProgramOnWaylandAtAScaleTest : public testing::TestWithParam<int> {};

// The bar across the top shows a caption the compositor was told as the
// title, centred, dimmed (headless weston gives no window the keyboard),
// with the restore, minimise and close buttons, pixel for pixel as the
// program paints it in the output's pixels: the initial caption, then the
// frame rate.
TEST_P(ProgramOnWaylandAtAScaleTest, TheBarShowsTheCaptionTheCompositorWasTold) {
    const int scale = GetParam();
    const Weston weston({.Width = 1280, .Height = 800, .Scale = scale});
    const ProtocolLog log(weston);
    std::optional<Process> program;
    apptest::StartOn(weston, log, program);
    std::optional<std::string> shown;
    EXPECT_TRUE(Eventually(
        [&] {
            const testsupport::Image shot = weston.Screenshot();  // then the titles it may show
            shown = apptest::CaptionOnBar(shot, 0, 0, 1280, scale, log.Titles(),
                                          {.Active = false, .Maximised = true});
            return shown && std::regex_match(*shown, FrameRateCaption());
        },
        kStartDeadline))
        << "the bar shows " << shown.value_or("none of the titles");
}

INSTANTIATE_TEST_SUITE_P(Scales, ProgramOnWaylandAtAScaleTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& p) {
                             return "Scale" + std::to_string(p.param);
                         });

// The program commits a frame when the compositor has answered the last
// frame callback, at the compositor's pace, while its timer keeps its own:
// the caption's rate stays about a hundred.
TEST_F(ProgramOnWaylandTest, FramesGoAtTheCompositorsPaceWhileTheTimerKeepsItsOwn) {
    Start();
    const std::size_t from = log_.Lines().size();
    const std::size_t titles = log_.Titles().size();
    // Titles go with the frames the compositor asks for, only when the text
    // changes: a loaded compositor or a steady rate makes them fewer.
    ASSERT_TRUE(Eventually([&] { return log_.Titles().size() > titles + 100; }, kStartDeadline));
    const apptest::Traffic traffic = apptest::ProgramTraffic(log_.Lines(), from);
    EXPECT_GT(traffic.FramesAnswered, 10);
    // One callback asked for with each commit, the next commit once it is
    // answered; one may be on its way at either end.
    EXPECT_EQ(traffic.FramesAsked, traffic.ContentCommits);
    EXPECT_LE(traffic.ContentCommits, traffic.FramesAnswered + 2);
    EXPECT_GE(traffic.ContentCommits, traffic.FramesAnswered - 2);
    EXPECT_NEAR(apptest::MedianRate(log_.Titles(), titles), 100, 10);
}

// A new caption repaints the text's box of the bar, damages only that, and
// goes into a buffer the bar has: no shared memory is made for a caption.
TEST_F(ProgramOnWaylandTest, CaptionRedrawDamagesOnlyItsBoxAndMakesNoBuffer) {
    Start();
    // The window's buffers are made with its first frames.
    ASSERT_TRUE(Eventually([&] { return log_.Titles().size() > 20; }));
    const std::size_t from = log_.Lines().size();
    const std::size_t titles = log_.Titles().size();
    // Titles go with the frames the compositor asks for, only when the text
    // changes: a loaded compositor or a steady rate makes them fewer.
    ASSERT_TRUE(Eventually([&] { return log_.Titles().size() > titles + 100; }, kStartDeadline));
    const apptest::Traffic traffic = apptest::ProgramTraffic(log_.Lines(), from);
    EXPECT_GT(traffic.Titles, 100);
    EXPECT_EQ(traffic.Pools, 0);
    const platform::Rect caption =
        platform::wayland::LayOutWindow({1280, 800}, platform::wayland::WindowState::Maximised)
            .Caption;
    EXPECT_GT(traffic.BarDamage.size(), 10U);
    for (const platform::Rect& damage : traffic.BarDamage) {
        EXPECT_TRUE(caption.Contains(damage))
            << damage.X << "," << damage.Y << " " << damage.W << "x" << damage.H;
        EXPECT_LT(damage.W, 200);  // "fps:100.0" and the one before it
    }
}

// The caption is the initial text until the first frame, then the rate of
// about a hundred frames a second (0.0 on the first frame, which has no
// frame before it). The title goes with the frames the compositor asks for,
// with the newest caption, and never again to the text it has.
TEST_F(ProgramOnWaylandTest, TitleGoesFromTheInitialCaptionToTheRateWithTheFrames) {
    // Titles to watch: a second or two of frames.
    constexpr std::size_t kWatched = 100;
    Start();
    const std::size_t from = log_.Lines().size();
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
    ASSERT_GT(titles.size(), before);
    EXPECT_NEAR(apptest::MedianRate(titles, before), 100, 10);
    // The log ends where the last title counted was set: the frame callback
    // it went with may be answered only after it.
    const apptest::Traffic traffic = apptest::ProgramTraffic(log_.Lines(), from);
    EXPECT_LE(traffic.Titles, traffic.FramesAnswered + 2)
        << traffic.FramesAnswered << " frame callbacks answered";
}

// A locale whose codeset is not UTF-8, with a separator outside ASCII
// (ISO-8859-1's middle dot, 0xB7): the title is UTF-8 all the same.
TEST_F(ProgramOnWaylandTest, TitleIsUtf8InALatin1Locale) {
    const testsupport::CompiledLocale locale(testsupport::kLatin1MiddleDot);
    if (!locale.Problem().empty()) {
        GTEST_SKIP() << locale.Problem();
    }
    auto env = weston_.ClientEnvironment();
    env["LOCPATH"] = locale.Directory();
    env["LC_ALL"] = testsupport::kLatin1MiddleDot.Name;
    program_.emplace(std::vector<std::string>{testsupport::ProgramPath()}, env);
    const std::regex utf8("^fps:[0-9]+\xc2\xb7[0-9]$");
    std::vector<std::string> titles;
    ASSERT_TRUE(Eventually(
        [&] {
            titles = log_.Titles();
            return titles.size() > 2;
        },
        apptest::kStartDeadline))
        << program_->Output();
    for (std::size_t i = 1; i < titles.size(); ++i) {
        EXPECT_TRUE(std::regex_match(titles[i], utf8)) << titles[i];
    }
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
