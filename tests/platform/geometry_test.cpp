// Where circles land on an image, and the rectangle helpers the damage
// depends on.
#include "platform/geometry.h"

#include <limits>
#include <optional>

#include <gtest/gtest.h>

namespace {

using platform::Circle;
using platform::PlaceCircle;
using platform::Rect;

TEST(PlaceCircle, RoundsToPixelsAndSkipsWhatCannotBeDrawn) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float x, y, radius;
        std::optional<Circle> expected;
    };
    // On an image of 100 x 80 pixels.
    const Case cases[] = {
        {10.4F, 20.6F, 5, Circle{5, 16, 10}},
        {12.5F, 13.5F, 10, Circle{2, 4, 20}},  // halves round to even
        {-3, 10, 5, Circle{-8, 5, 10}},        // partly off the left edge
        {-20, 10, 5, std::nullopt},            // wholly off it
        {104, 10, 5, Circle{99, 5, 10}},       // its left column is the last one
        {105, 10, 5, std::nullopt},
        {50, -5, 5, Circle{45, -10, 10}},  // touches the top row
        {50, -6, 5, std::nullopt},
        {50, 85, 5, std::nullopt},
        {50, 40, 8192, Circle{-8142, -8152, 16384}},  // the largest arc in 16 bits
        {50, 40, 8192.5F, std::nullopt},
        {65636, 40, 28, std::nullopt},  // would land on 100 if wrapped to 16 bits
        {50, 40, -5, std::nullopt},
        {kNaN, 40, 5, std::nullopt},
        {50, kNaN, 5, std::nullopt},
        {50, 40, kNaN, std::nullopt},
        {kInf, 40, 5, std::nullopt},
        {-kInf, -kInf, 5, std::nullopt},
        {50, 40, kInf, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceCircle(c.x, c.y, c.radius, {100, 80}), c.expected)
            << c.x << ", " << c.y << " radius " << c.radius;
    }
    EXPECT_EQ(PlaceCircle(10, 10, 5, {0, 0}), std::nullopt) << "an empty image";
}

TEST(Rect, TouchingIncludesSharedEdgesAndCorners) {
    const Rect r{10, 10, 10, 10};
    struct Case {
        Rect other;
        bool touches, intersects;
    };
    const Case cases[] = {
        {{20, 10, 5, 5}, true, false},   // right edge
        {{20, 20, 5, 5}, true, false},   // corner
        {{21, 10, 5, 5}, false, false},  // one pixel apart
        {{15, 15, 2, 2}, true, true},    // inside
        {{0, 0, 11, 11}, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Touches(c.other), c.touches) << c.other.X << "," << c.other.Y;
        EXPECT_EQ(c.other.Touches(r), c.touches) << c.other.X << "," << c.other.Y;
        EXPECT_EQ(!r.Intersect(c.other).Empty(), c.intersects) << c.other.X << "," << c.other.Y;
    }
    EXPECT_EQ(r.Intersect({30, 30, 5, 5}), Rect{});
    EXPECT_EQ((Rect{0, 0, 70000, 70000}.Area()), std::int64_t{70000} * 70000);
    EXPECT_EQ((Circle{3, 4, 10}.Bounds()), (Rect{3, 4, 11, 11}));
}

}  // namespace
