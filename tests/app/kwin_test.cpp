// The program as a user runs it on KWin at a fractional scale: KWin gives
// the scale through wp_fractional_scale_v1 and reads damage that ends
// inside a logical pixel wrongly, leaving pixels of erased circles behind.
#include "tests/support/kwin.h"

#include <algorithm>
#include <chrono>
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
// the damage was widened to whole logical pixels; 30 s of running, looked
// at all along, leaves only the five outlines.
constexpr auto kRunning = std::chrono::seconds(30);

TEST(ProgramOnKWinTest, LeavesNoSpecksAtAQuarterScale) {
    const KWin kwin({.Width = 1250, .Height = 800, .Scale = 1.25});
    Process program({testsupport::ProgramPath()}, kwin.ClientEnvironment());
    apptest::Ink ink;
    testsupport::Image shot;
    const auto look = [&] {
        shot = kwin.Screenshot();
        ink = apptest::InkInside(shot);
        return apptest::Specks(ink, shot.Width, shot.Height);
    };
    ASSERT_TRUE(Eventually(
        [&] {
            look();
            return ink.Blobs > 0;
        },
        apptest::kStartDeadline))
        << program.Output();
    const auto end = std::chrono::steady_clock::now() + kRunning;
    int shots = 0;
    int specks = 0;
    while (std::chrono::steady_clock::now() < end && specks == 0) {
        specks = look();
        ++shots;
    }
    std::string blobs;
    for (const apptest::Rectangle& b : ink.BlobBounds) {
        blobs += " " + std::to_string(b.Left) + "," + std::to_string(b.Top) + "-" +
                 std::to_string(b.Right) + "," + std::to_string(b.Bottom);
    }
    EXPECT_EQ(specks, 0) << "after " << shots << " screenshots:" << blobs;
    EXPECT_LE(ink.Blobs, 5);
    EXPECT_LE(ink.White, apptest::kMostInk);
    EXPECT_TRUE(program.Running()) << program.Output();
}

}  // namespace
