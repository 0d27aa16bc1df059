// The program as a user runs it on KWin at a fractional scale: KWin gives
// the scale through wp_fractional_scale_v1, reads damage that ends inside a
// logical pixel wrongly, and resamples a buffer whose logical size is not
// whole at the scale, either of which leaves pixels of erased circles
// behind or breaks an outline.
#include "tests/support/kwin.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/picture.h"
#include "tests/app/program_run.h"

namespace {

using testsupport::Eventually;
using testsupport::KWin;
using testsupport::Process;

// Specks piled up along the small bodies' paths within some 15 s before
// the damage was widened to whole logical pixels, and a restored window's
// outlines lost a column about once in twenty screenshots; 30 s of
// running, looked at all along, leaves only the five whole outlines.
constexpr auto kRunning = std::chrono::seconds(30);

// The program looked at for kRunning, all of its drawing area in every
// screenshot: no specks, every outline whole, no more than the five bodies.
void LookFor30Seconds(const KWin& kwin, Process& program, const std::string& where) {
    const auto end = std::chrono::steady_clock::now() + kRunning;
    int shots = 0;
    while (std::chrono::steady_clock::now() < end) {
        const testsupport::Image shot = kwin.Screenshot();
        const std::optional<apptest::Rectangle> area = apptest::DrawingArea(shot);
        ASSERT_TRUE(area) << where << ": no drawing area after " << shots << " screenshots";
        const testsupport::Image part = apptest::Part(shot, *area);
        const apptest::Ink ink = apptest::InkInside(part);
        ++shots;
        ASSERT_EQ(apptest::Specks(ink, part.Width, part.Height), 0)
            << where << ", after " << shots << " screenshots";
        ASSERT_EQ(apptest::BrokenOutline(ink, part.Width, part.Height), "")
            << where << ", after " << shots << " screenshots";
        ASSERT_LE(ink.Blobs, 5) << where;
        ASSERT_LE(ink.White, apptest::kMostInk) << where;
    }
    EXPECT_TRUE(program.Running()) << program.Output();
}

// Maximised, as the program starts, on an output whose logical size is not
// whole in device pixels (1250 x 800 at 1.25 is 1562.5 wide), as the
// compositor imposes it.
TEST(ProgramOnKWinTest, LeavesNoSpecksMaximisedAtAQuarterScale) {
    const KWin kwin({.Width = 1250, .Height = 800, .Scale = 1.25});
    Process program({testsupport::ProgramPath()}, kwin.ClientEnvironment());
    ASSERT_TRUE(Eventually(
        [&] {
            const testsupport::Image shot = kwin.Screenshot();
            const auto area = apptest::DrawingArea(shot);
            return area && apptest::InkInside(apptest::Part(shot, *area)).Blobs > 0;
        },
        apptest::kStartDeadline))
        << program.Output();
    LookFor30Seconds(kwin, program, "maximised");
}

struct Restored {
    int Width, Height;              // the frame KWin is told, in logical pixels
    int DeviceWidth, DeviceHeight;  // the drawing area the window takes at the scale
};

struct RestoredCase {
    const char* Name;
    double Scale;
    Restored Sizes[2];
};

class ProgramOnKWinRestoredTest : public testing::TestWithParam<RestoredCase> {};

// Restored by a script, as a user's window rule would, to sizes whose
// device size is not whole, at a position that is not whole either: the
// window takes the whole size below each (a multiple of 4 logical pixels at
// 1.25 and 1.75), and KWin shows it pixel for pixel. The output is whole in
// device pixels at both scales, as a real screen's mode is: on one of
// 1250 logical pixels at 1.25 (1562.5) KWin stretches everything on it.
TEST_P(ProgramOnKWinRestoredTest, EveryOutlineIsWholeAndNoSpeckStays) {
    const RestoredCase& c = GetParam();
    const KWin kwin({.Width = 1280, .Height = 800, .Scale = c.Scale});
    Process program({testsupport::ProgramPath()}, kwin.ClientEnvironment());
    ASSERT_TRUE(Eventually([&] { return apptest::DrawingArea(kwin.Screenshot()).has_value(); },
                           apptest::kStartDeadline))
        << program.Output();
    for (const Restored& size : c.Sizes) {
        const std::string where = std::to_string(size.Width) + "x" + std::to_string(size.Height);
        kwin.RunScript(
            "var cl = workspace.clientList();\n"
            "for (var i = 0; i < cl.length; i++) {\n"
            "    if (cl[i].pid != " +
            std::to_string(program.Pid()) +
            ") continue;\n"
            "    cl[i].setMaximize(false, false);\n"
            "    cl[i].frameGeometry = {x: 37, y: 23, width: " +
            std::to_string(size.Width) + ", height: " + std::to_string(size.Height) + "};\n}\n");
        std::optional<apptest::Rectangle> area;
        EXPECT_TRUE(Eventually(
            [&] {
                area = apptest::DrawingArea(kwin.Screenshot());
                return area && area->Right - area->Left == size.DeviceWidth &&
                       area->Bottom - area->Top == size.DeviceHeight;
            },
            apptest::kStartDeadline))
            << where << ": the drawing area is "
            << (area ? std::to_string(area->Right - area->Left) + "x" +
                           std::to_string(area->Bottom - area->Top) + " at " +
                           std::to_string(area->Left) + "," + std::to_string(area->Top)
                     : "not on the screen");
        LookFor30Seconds(kwin, program, where);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ProgramOnKWinRestoredTest,
    testing::Values(
        RestoredCase{"Scale125", 1.25, {{1198, 706, 1495, 880}, {1002, 605, 1250, 755}}},
        RestoredCase{"Scale175", 1.75, {{1198, 706, 2093, 1232}, {1002, 605, 1750, 1057}}}),
    [](const testing::TestParamInfo<RestoredCase>& p) { return std::string(p.param.Name); });

}  // namespace
