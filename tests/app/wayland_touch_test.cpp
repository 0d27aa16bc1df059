// The program's own title bar and resize band under a finger, from the
// tests' own compositor: no real one's touch screen can be driven on these
// machines. It offers two seats, each with a pointer and a touch screen,
// configures a restored window of 600x400, and plays a script of touches
// once the bar is shown; what the program asks in answer is read from what
// the compositor says. A gesture that must ask nothing is followed by one
// that asks something else: the requests come in order, so once the second
// is seen the first has been acted on.
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wayland/title_bar/decoration_layout.h"
#include "platform/wayland/title_bar/decoration_settings.h"
#include "tests/app/program_run.h"
#include "tests/support/hostile.h"

namespace {

using platform::wayland::Part;
using platform::wayland::decoration::kBarHeight;
using platform::wayland::decoration::kButtonWidth;
using platform::wayland::decoration::kResizeBorder;
using testsupport::Eventually;
using testsupport::Process;

constexpr const char* kSocket = "gravity-test-touch";
constexpr int kWidth = 600, kHeight = 400;  // the window's geometry, as configured
constexpr int kTitleX = 100;                // on the title, clear of the caption

// A point on a part of the window, in its surface's coordinates, as the
// script gives it: the middle of a button, the title, the band's right edge.
std::string At(Part part) {
    const auto point = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    const int middle = kBarHeight / 2;
    switch (part) {
        case Part::Close:
            return point(kWidth - kButtonWidth / 2, middle);
        case Part::Maximise:
            return point(kWidth - 3 * kButtonWidth / 2, middle);
        case Part::Minimise:
            return point(kWidth - 5 * kButtonWidth / 2, middle);
        case Part::Right:  // the band's surface starts at the band's top-left
            return point(kResizeBorder + kWidth + kResizeBorder / 2, kResizeBorder + kHeight / 2);
        default:
            return point(kTitleX, middle);
    }
}

// The surface and the point, as a finger goes down or a pointer enters.
std::string On(Part part) { return (part == Part::Right ? "border " : "bar ") + At(part); }

std::string Tap(int seat, int id, Part part) {
    const std::string finger = std::to_string(seat) + " " + std::to_string(id);
    return "down " + finger + " " + On(part) + "; up " + finger;
}

class ProgramTouchedTest : public testing::Test {
  protected:
    void TearDown() override {
        program_.reset();
        compositor_.reset();
    }

    void Start(const std::string& script) {
        compositor_.emplace(
            HOSTILE_COMPOSITOR, kSocket,
            std::vector<std::string>{"--configure",
                                     std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                     "--touch", script});
        apptest::Environment env = compositor_->ClientEnvironment();
        env["DISPLAY"] = std::nullopt;
        program_.emplace(apptest::ProgramCommand(), env);
    }

    // What the compositor said since it began to touch.
    std::string Touched() const {
        const std::string output = compositor_->Output();
        const std::size_t from = output.find("touching\n");
        return from == std::string::npos ? std::string() : output.substr(from);
    }

    std::optional<testsupport::HostileCompositor> compositor_;
    std::optional<Process> program_;
};

// A script of touches, the request it must make (a regex; SERIAL stands for
// the serial of its first finger down) and one it must not make before.
struct Gesture {
    const char* Name;
    std::string Script;
    std::string Wanted;
    std::string Unwanted;  // empty: none
};

void PrintTo(const Gesture& g, std::ostream* out) { *out << g.Name; }

class GestureTest : public ProgramTouchedTest, public testing::WithParamInterface<Gesture> {};

TEST_P(GestureTest, AsksWhatTheGestureMeans) {
    const Gesture& g = GetParam();
    Start(g.Script);
    std::string wanted = g.Wanted;
    const std::size_t serial = wanted.find("SERIAL");
    if (serial != std::string::npos) {
        wanted.replace(serial, 6, "(\\d+)");
    }
    const std::regex pattern("request " + wanted + "\n");
    std::smatch match;
    std::string touched;
    EXPECT_TRUE(Eventually(
        [&] {
            touched = Touched();
            return std::regex_search(touched, match, pattern);
        },
        apptest::kStartDeadline))
        << "no " << g.Wanted << " in:\n"
        << compositor_->Output() << program_->Output();
    if (match.empty()) {
        return;
    }
    if (serial != std::string::npos) {
        std::smatch down;
        ASSERT_TRUE(std::regex_search(touched, down, std::regex(R"(down serial (\d+))")));
        EXPECT_EQ(match[1], down[1]) << "not the serial of the finger's down";
    }
    if (!g.Unwanted.empty()) {
        EXPECT_EQ(match.prefix().str().find("request " + g.Unwanted), std::string::npos) << touched;
    }
    EXPECT_TRUE(program_->Running()) << program_->Output();
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, GestureTest,
    testing::Values(
        Gesture{"TapMinimise", Tap(0, 0, Part::Minimise), "set_minimized", ""},
        Gesture{"TapMaximise", Tap(1, 0, Part::Maximise), "set_maximized", ""},
        // Lifted over another button: neither acts.
        Gesture{"TapLiftedElsewhere",
                "down 0 0 " + On(Part::Minimise) + "; motion 0 0 " + At(Part::Maximise) +
                    "; up 0 0; " + Tap(0, 1, Part::Maximise),
                "set_maximized", "set_minimized"},
        Gesture{
            "DragTitle",
            "down 0 0 " + On(Part::Title) + "; motion 0 0 " + std::to_string(kTitleX + 20) + " 20",
            "move seat 0 SERIAL", ""},
        Gesture{"DoubleTapTitle", Tap(0, 0, Part::Title) + "; " + Tap(0, 1, Part::Title),
                "set_maximized", "move"},
        // Held still: the menu where the finger is, in the window surface's
        // coordinates, which start at the top of the bar.
        Gesture{"LongPressTitle", "down 0 0 " + On(Part::Title),
                "show_window_menu seat 0 SERIAL " + std::to_string(kTitleX) + " " +
                    std::to_string(kBarHeight / 2),
                ""},
        Gesture{"TouchBorder", "down 1 0 " + On(Part::Right), "resize seat 1 SERIAL 8", ""},
        Gesture{"Cancelled",
                "down 0 0 " + On(Part::Minimise) + "; cancel 0; " + Tap(0, 1, Part::Maximise),
                "set_maximized", "set_minimized"},
        // The first finger acts; a second one, dragging the title, does not.
        Gesture{"SecondFinger",
                "down 0 0 " + On(Part::Minimise) + "; down 0 1 " + On(Part::Title) +
                    "; motion 0 1 " + std::to_string(kTitleX + 50) + " 15; up 0 1; up 0 0",
                "set_minimized", "move"},
        // The seat's touch screen goes with a finger on minimise and comes
        // back: the finger is gone, and the new screen is touched anew.
        Gesture{"TouchScreenGone",
                "down 1 0 " + On(Part::Minimise) + "; caps 1 pointer; caps 1 pointer+touch; " +
                    Tap(1, 1, Part::Maximise),
                "set_maximized", "set_minimized"},
        // A pointer's press on one seat and a tap on another make no double
        // click.
        Gesture{"PointerAndTouchOfTwoSeats",
                "enter 0 " + On(Part::Title) + "; press 0; release 0; " + Tap(1, 0, Part::Title) +
                    "; " + Tap(1, 1, Part::Minimise),
                "set_minimized", "set_maximized"}),
    [](const testing::TestParamInfo<Gesture>& p) { return std::string(p.param.Name); });

TEST_F(ProgramTouchedTest, TapOnCloseEndsWithZero) {
    Start(Tap(0, 0, Part::Close));
    const auto status = program_->Wait(apptest::kStartDeadline);
    ASSERT_TRUE(status) << "still running after the close button was tapped\n"
                        << compositor_->Output();
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program_->Output(), "");
}

}  // namespace
