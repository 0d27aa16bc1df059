// The program as a user runs it on sway: a compositor that lays windows out
// itself and draws their decorations, looked at through its window tree and
// its screenshots.
#include "tests/support/sway.h"

#include <chrono>
#include <optional>
#include <regex>
#include <string>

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
    // Starts the program and returns its window once sway shows a frame
    // rate as its title: frames are being made.
    SwayWindow Start() {
        program_.emplace(std::vector<std::string>{testsupport::ProgramPath()},
                         sway_.ClientEnvironment());
        std::optional<SwayWindow> window;
        EXPECT_TRUE(Eventually(
            [&] {
                window = sway_.WindowOf(program_->Pid(), std::chrono::milliseconds(0));
                return window && std::regex_match(window->Title, apptest::FrameRateCaption());
            },
            kStartDeadline))
            << "title " << (window ? window->Title : "(no window)") << "; " << program_->Output();
        return window.value_or(SwayWindow{});
    }

    Sway sway_;
    std::optional<Process> program_;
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

}  // namespace
