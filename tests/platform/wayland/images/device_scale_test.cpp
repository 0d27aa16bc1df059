// Scales in 120ths: the range kept to, sizes that cannot overflow, an
// output's scale from its sizes, and damage widened to where the buffer and
// logical grids meet.
#include "platform/wayland/images/device_scale.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using platform::Rect;
using platform::Size;
using platform::wayland::ClampedScale;
using platform::wayland::CompositorReach;
using platform::wayland::DevicePixels;
using platform::wayland::GridStep;
using platform::wayland::kMaxScale;
using platform::wayland::kMinScale;
using platform::wayland::kScaleUnit;
using platform::wayland::LogicalStep;
using platform::wayland::ModeOverLogical;
using platform::wayland::OnLogicalGrid;

std::string Text(const Rect& r) {
    return std::to_string(r.X) + "," + std::to_string(r.Y) + " " + std::to_string(r.W) + "x" +
           std::to_string(r.H);
}

struct GridCase {
    Rect Damage;
    int Scale;
    int Step;
    Rect Expected;
};

// At a fractional scale every edge goes outward to the next one where a
// device pixel ends a logical pixel too; a whole scale keeps the damage
// exact, and so does damage on the grid already.
TEST(DeviceScale, FractionalDamageWidensToWholeLogicalPixels) {
    const GridCase cases[] = {
        {{7, 3, 4, 4}, 150, 5, {5, 0, 10, 10}},    // 1.25: 4 logical pixels in 5
        {{4, 4, 1, 1}, 180, 3, {3, 3, 3, 3}},      // 1.5: 2 in 3
        {{8, 0, 6, 7}, 210, 7, {7, 0, 7, 7}},      // 1.75: 4 in 7
        {{1, 1, 1, 1}, 144, 6, {0, 0, 6, 6}},      // 1.2: 5 in 6
        {{10, 5, 5, 10}, 150, 5, {10, 5, 5, 10}},  // on the grid already
        {{7, 3, 4, 4}, 240, 1, {7, 3, 4, 4}},      // whole scales: exact
        {{7, 3, 4, 4}, 120, 1, {7, 3, 4, 4}},
        {{0, 0, 0, 0}, 150, 5, {0, 0, 0, 0}},        // nothing
        {{0, 0, 1, 1}, 121, 121, {0, 0, 121, 121}},  // a scale no grid meets soon
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(Text(c.Damage) + " at " + std::to_string(c.Scale));
        EXPECT_EQ(GridStep(c.Scale), c.Step);
        const Rect widened = OnLogicalGrid(c.Damage, c.Scale);
        EXPECT_EQ(widened, c.Expected) << Text(widened);
        EXPECT_TRUE(widened.Contains(c.Damage));
        // Each edge ends a whole logical pixel.
        for (const int edge : {widened.X, widened.Y, widened.Right(), widened.Bottom()}) {
            EXPECT_TRUE(c.Scale % kScaleUnit == 0 || std::int64_t{edge} * kScaleUnit % c.Scale == 0)
                << edge;
        }
    }
}

struct ReachCase {
    const char* Name;
    Rect Damage;
    int Scale;
    Size Logical;
    Rect Expected;
};

// A whole size keeps the grid's damage; a size the compositor resamples
// takes a grid step more on each side, never below the buffer's origin.
// Logical sizes in the step are whole: the window takes them itself.
TEST(DeviceScale, DamageReachesAsFarAsTheCompositorsResampling) {
    const ReachCase cases[] = {
        {"1.25, whole", {7, 3, 4, 4}, 150, {1196, 704}, {5, 0, 10, 10}},
        {"1.25, not whole", {7, 3, 4, 4}, 150, {1198, 706}, {0, 0, 20, 15}},
        {"1.25, not whole, far from the edges",
         {102, 52, 4, 4},
         150,
         {1198, 706},
         {95, 45, 20, 20}},
        {"1.75, one side not whole", {100, 100, 1, 1}, 210, {1000, 605}, {91, 91, 21, 21}},
        {"1.5, not whole", {10, 10, 2, 2}, 180, {797, 473}, {6, 6, 9, 9}},
        {"a whole scale: exact", {7, 3, 4, 4}, 240, {1001, 601}, {7, 3, 4, 4}},
        {"nothing", {0, 0, 0, 0}, 150, {1198, 706}, {0, 0, 0, 0}},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CompositorReach(c.Damage, c.Scale, c.Logical), c.Expected)
            << Text(CompositorReach(c.Damage, c.Scale, c.Logical));
    }
    EXPECT_EQ(LogicalStep(150), 4);
    EXPECT_EQ(LogicalStep(180), 2);
    EXPECT_EQ(LogicalStep(210), 4);
    EXPECT_EQ(LogicalStep(240), 1);
}

struct OutputCase {
    int ModeW, ModeH, LogicalW, LogicalH;
    std::optional<int> Expected;
};

// The mode over the logical size, to the nearest 120th as compositors round
// the logical size; rotated outputs alike; nonsense gives nothing, and
// hostile sizes stay within the scales of real screens.
TEST(DeviceScale, AnOutputsScaleIsItsModeOverItsLogicalSize) {
    constexpr int kMax = std::numeric_limits<int>::max();
    const OutputCase cases[] = {
        {1600, 1000, 1066, 666, 180},  // sway at 1.5
        {1280, 800, 1024, 640, 150},   // 1.25
        {1000, 1600, 666, 1066, 180},  // turned a quarter
        {1280, 800, 1280, 800, 120},       {2560, 1600, 1280, 800, 240},
        {0, 0, 1280, 800, std::nullopt},   {1280, 800, 0, 0, std::nullopt},
        {1280, 800, -5, -5, std::nullopt}, {1600, 1000, 1, 1, kMaxScale},
        {1, 1, 1000, 1000, kMinScale},     {kMax, kMax, 1, 1, kMaxScale},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.ModeW) + "x" + std::to_string(c.ModeH) + " over " +
                     std::to_string(c.LogicalW) + "x" + std::to_string(c.LogicalH));
        EXPECT_EQ(ModeOverLogical({c.ModeW, c.ModeH}, {c.LogicalW, c.LogicalH}), c.Expected);
    }
}

// Whatever a compositor sends, the scale is one of a real screen, and a
// size at it is held in int.
TEST(DeviceScale, ScalesAndSizesStayInRange) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    EXPECT_EQ(ClampedScale(1), kMinScale);  // wp_fractional_scale_v1's 1/120
    EXPECT_EQ(ClampedScale(0), kMinScale);
    EXPECT_EQ(ClampedScale(std::int64_t{kMax} * kScaleUnit), kMaxScale);
    EXPECT_EQ(ClampedScale(150), 150);
    EXPECT_EQ(DevicePixels(kMax, kMaxScale), kMax);
    EXPECT_EQ(DevicePixels(kMin, kMaxScale), kMin);
    EXPECT_EQ(DevicePixels(30, kMinScale), 30);
    EXPECT_EQ(DevicePixels(30, 150), 38);  // 37.5, halves upwards
}

}  // namespace
