// The program as a user runs it on sway: a compositor that lays windows out
// itself and draws their decorations, looked at through its window tree and
// its screenshots.
#include "tests/support/sway.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/picture.h"
#include "tests/app/program_run.h"

namespace {

using apptest::kStartDeadline;
using testsupport::Eventually;
using testsupport::Process;
using testsupport::Sway;
using testsupport::SwayWindow;

class ProgramOnSwayTest : public testing::Test {
  protected:
    // Starts the program (under another command, as ProgramCommand makes
    // it) and returns its window once sway shows a frame rate as its title:
    // frames are being made.
    SwayWindow Start(const std::vector<std::string>& command = {testsupport::ProgramPath()}) {
        program_.emplace(command, sway_.ClientEnvironment());
        pid_ = program_->Pid();
        return Shown();
    }
    // The same for a program that another process (strace) runs as its child.
    SwayWindow StartUnder(const std::vector<std::string>& command) {
        program_.emplace(command, sway_.ClientEnvironment());
        EXPECT_TRUE(Eventually([&] { return (pid_ = ChildOf(program_->Pid())) != 0; }));
        return Shown();
    }
    SwayWindow Shown() {
        std::optional<SwayWindow> window;
        EXPECT_TRUE(Eventually(
            [&] {
                window = sway_.WindowOf(pid_, std::chrono::milliseconds(0));
                return window && std::regex_match(window->Title, apptest::FrameRateCaption());
            },
            kStartDeadline))
            << "title " << (window ? window->Title : "(no window)") << "; " << program_->Output();
        return window.value_or(SwayWindow{});
    }
    // The frame rate the window's caption shows now, as sway has it.
    std::optional<double> Rate() const {
        const auto window = sway_.WindowOf(pid_, std::chrono::milliseconds(0));
        if (!window || !std::regex_match(window->Title, apptest::FrameRateCaption())) {
            return std::nullopt;
        }
        return apptest::CaptionRate(window->Title);
    }
    static pid_t ChildOf(pid_t parent) {
        std::ifstream children("/proc/" + std::to_string(parent) + "/task/" +
                               std::to_string(parent) + "/children");
        pid_t child = 0;
        children >> child;
        return child;
    }

    Sway sway_;
    std::optional<Process> program_;
    pid_t pid_ = 0;  // the program's own
};

// The part of a screenshot that the tree says the window's surface covers.
testsupport::Image SurfaceOn(const testsupport::Image& shot, const SwayWindow& window) {
    testsupport::Image part;
    part.Width = window.WindowRect.Width;
    part.Height = window.WindowRect.Height;
    for (int y = 0; y < part.Height; ++y) {
        for (int x = 0; x < part.Width; ++x) {
            part.Pixels.push_back(shot.At(window.Rect.X + window.WindowRect.X + x,
                                          window.Rect.Y + window.WindowRect.Y + y));
        }
    }
    return part;
}

// Tiled, and then floating at a size set by a command as a user's key
// binding would: each time the drawing area's sunken border rings exactly
// the surface the tree shows, so the program drew at the size sway gave it.
TEST_F(ProgramOnSwayTest, DrawsWhereTheTreePutsItTiledAndFloating) {
    const auto drawnWhereTheTreeSays = [&](const char* state, auto&& laidOut) {
        std::optional<SwayWindow> window;
        std::string problem;
        EXPECT_TRUE(Eventually(
            [&] {
                window = sway_.WindowOf(program_->Pid(), std::chrono::milliseconds(0));
                if (!window || !laidOut(*window)) {
                    problem = "not laid out yet";
                    return false;
                }
                problem = apptest::SunkenBorderProblem(SurfaceOn(sway_.Screenshot(), *window));
                return problem.empty();
            },
            kStartDeadline))
            << state << ": " << problem;
    };
    const SwayWindow tiled = Start();
    EXPECT_TRUE(tiled.Visible);
    drawnWhereTheTreeSays("tiled", [](const SwayWindow& window) {
        return !window.Floating && window.Rect.Width == 1280;
    });
    sway_.Command("[con_id=" + std::to_string(tiled.Id) + "] floating enable, resize set 600 400");
    drawnWhereTheTreeSays("floating", [](const SwayWindow& window) {
        return window.Floating && window.Rect.Width == 600;
    });
    EXPECT_TRUE(program_->Running()) << program_->Output();
}

// sway offers to draw the window's decorations: the program asks for them
// and gets them (sway's own title bar and border, not "csd"), and draws no
// bar of its own: the surface begins with the drawing area's border.
TEST_F(ProgramOnSwayTest, AsksForServerSideDecorationsAndDrawsNoBar) {
    const SwayWindow window = Start();
    EXPECT_EQ(window.Border, "normal");
    std::string problem;
    EXPECT_TRUE(Eventually([&] {
        problem = apptest::SunkenBorderProblem(SurfaceOn(sway_.Screenshot(), window));
        return problem.empty();
    })) << problem;
}

// A storm of sizes set from outside, floating, as fast as swaymsg can: each
// is laid out, and the timer keeps its pace, armed once when the window was
// first shown (strace counts timerfd_settime).
TEST_F(ProgramOnSwayTest, ResizeStormKeepsTheTimerAtAHundredTicksASecond) {
    const std::string trace = sway_.RuntimeDirectory() + "/timer.trace";
    const SwayWindow window = StartUnder({"strace", "-f", "-qq", "-e", "trace=timerfd_settime",
                                          "-o", trace, testsupport::ProgramPath()});
    const std::string which = "[con_id=" + std::to_string(window.Id) + "] ";
    sway_.Command(which + "floating enable");
    constexpr std::pair<int, int> kSizes[] = {{600, 400}, {1200, 780}, {300, 200}, {900, 700}};
    std::vector<double> rates;
    for (std::size_t i = 0; i < 120; ++i) {
        const auto [width, height] = kSizes[i % std::size(kSizes)];
        sway_.Command(which + "resize set " + std::to_string(width) + " " + std::to_string(height));
        if (i % 4 == 3) {
            if (const std::optional<double> rate = Rate()) {
                rates.push_back(*rate);
            }
        }
    }
    ASSERT_GT(rates.size(), 10U);
    std::nth_element(rates.begin(), rates.begin() + static_cast<std::ptrdiff_t>(rates.size() / 2),
                     rates.end());
    EXPECT_NEAR(rates[rates.size() / 2], 100, 10);
    EXPECT_TRUE(program_->Running()) << program_->Output();
    std::ifstream log(trace);
    std::vector<std::string> arms;
    for (std::string line; std::getline(log, line);) {
        if (line.find("timerfd_settime(") != std::string::npos) {
            arms.push_back(line);
        }
    }
    EXPECT_EQ(arms.size(), 1U);
}

// Floating and set larger than wl_shm can take a buffer of, the window is
// as large as fits; when even that cannot be had (here a file-size limit
// keeps any buffer larger than the design from being made), the designed
// size, and the frames go on.
TEST_F(ProgramOnSwayTest, AFloatingSizeBeyondAnyBufferShrinksToWhatCanBeHad) {
    const SwayWindow window = Start(apptest::ProgramCommand("prlimit --fsize=16777216"));
    // sway keeps floating windows within the output unless told otherwise.
    sway_.Command("floating_maximum_size -1 x -1");
    sway_.Command("[con_id=" + std::to_string(window.Id) +
                  "] floating enable, resize set 30000 30000");
    std::optional<SwayWindow> shown;
    EXPECT_TRUE(Eventually(
        [&] {
            shown = sway_.WindowOf(pid_, std::chrono::milliseconds(0));
            return shown && shown->Floating && shown->WindowRect.Width == 932 &&
                   shown->WindowRect.Height == 742;
        },
        kStartDeadline))
        << "the window is "
        << (shown ? std::to_string(shown->WindowRect.Width) + "x" +
                        std::to_string(shown->WindowRect.Height)
                  : "gone");
    const std::optional<double> before = Rate();
    EXPECT_TRUE(Eventually([&] { return Rate() != before; })) << "no frames after the resize";
    EXPECT_TRUE(program_->Running()) << program_->Output();
    EXPECT_EQ(program_->Output(), "");
}

}  // namespace
