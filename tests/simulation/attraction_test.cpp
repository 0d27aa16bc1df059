#include <cmath>
#include <initializer_list>
#include <limits>

#include <gtest/gtest.h>

#include "simulation/bodies.h"
#include "simulation/rounding.h"
#include "tests/support/bodies.h"

namespace {

using simulation::AttractionPass;
using simulation::Bodies;
using simulation::Body;

using testsupport::Ball;

// The given bodies come first; the rest are parked 10^8 pixels and more away,
// where their pull is below 1e-14 pixels per frame.
Bodies With(std::initializer_list<Body> bodies) {
    Bodies all{};
    std::size_t n = 0;
    for (const Body& b : bodies) {
        all[n++] = b;
    }
    for (; n < all.size(); ++n) {
        all[n] = Ball(-1e8 * static_cast<double>(n), 3e8 * static_cast<double>(n), 0, 0, 3);
    }
    return all;
}

// The same pass with contact made impossible (radius of contact near zero,
// weights kept): what the pull alone does.
Bodies PullOnly(Bodies bodies) {
    const Bodies original = bodies;
    for (Body& b : bodies) {
        b.Radius = 1e-3;
    }
    AttractionPass(bodies);
    for (std::size_t n = 0; n < bodies.size(); ++n) {
        bodies[n].Radius = original[n].Radius;
    }
    return bodies;
}

constexpr double kParkedPull = 1e-12;

TEST(AttractionPass, HeavyPairFirstFrame) {
    Bodies bodies{};
    simulation::BuildScene(bodies, 885, 717);
    bodies = With({bodies[0], bodies[4]});
    AttractionPass(bodies);
    // 60 pixels apart on one line: 1/3600 towards each other on X, and the
    // same pull downwards on Y, since their Y are equal.
    EXPECT_NEAR(bodies[0].VX, -1.0 / 3600, kParkedPull);
    EXPECT_NEAR(bodies[0].VY, 0.102 + 1.0 / 3600, kParkedPull);
    EXPECT_NEAR(bodies[1].VX, 1.0 / 3600, kParkedPull);
    EXPECT_NEAR(bodies[1].VY, -0.102 + 1.0 / 3600, kParkedPull);
}

TEST(AttractionPass, PullIsDiagonalAndEqualCoordinatesPushPositive) {
    // B lies straight below A: on X neither is greater, so both are pushed
    // rightwards; on Y they are pulled together. Same size on both axes.
    Bodies bodies = With({Ball(100, 100, 0, 0, 3), Ball(100, 130, 0, 0, 3)});
    AttractionPass(bodies);
    const double a = 1.0 / 900;
    EXPECT_NEAR(bodies[0].VX, a, kParkedPull);
    EXPECT_NEAR(bodies[0].VY, a, kParkedPull);
    EXPECT_NEAR(bodies[1].VX, a, kParkedPull);
    EXPECT_NEAR(bodies[1].VY, -a, kParkedPull);
}

TEST(AttractionPass, PullScalesWithTheAttractingWeight) {
    Bodies bodies = With({Ball(0, 0, 0, 0, 28), Ball(100, 0, 0, 0, 4.7)});
    AttractionPass(bodies);
    const double ratio = std::pow(28 / 4.7, 3.0);
    EXPECT_NEAR(bodies[1].VX, -ratio / 10000, kParkedPull);
    EXPECT_NEAR(bodies[0].VX, 1 / ratio / 10000, kParkedPull);
}

struct RoundingCase {
    double offset;  // horizontal distance of the centres
    int dx;         // what it rounds to, halves to even
};

class DistanceRounding : public testing::TestWithParam<RoundingCase> {};

TEST_P(DistanceRounding, HalvesGoToEven) {
    const RoundingCase& c = GetParam();
    // 10 pixels apart vertically, so the city-block distance is dx + 10.
    Bodies bodies = With({Ball(50, 50, 0, 0, 0.5), Ball(50 + c.offset, 60, 0, 0, 0.5)});
    AttractionPass(bodies);
    const double d = c.dx + 10;
    EXPECT_NEAR(bodies[1].VY, -1 / (d * d), kParkedPull);
    EXPECT_EQ(simulation::RoundToInt32(c.offset), c.dx);
}

INSTANTIATE_TEST_SUITE_P(Halves, DistanceRounding,
                         testing::Values(RoundingCase{2.5, 2}, RoundingCase{3.5, 4},
                                         RoundingCase{0.5, 0}, RoundingCase{1.5, 2},
                                         RoundingCase{2.4999, 2}, RoundingCase{2.5001, 3}));

struct ContactCase {
    double r1, r2;  // radii
    double dx, dy;  // offset of the second centre
    bool touching;
};

class Contact : public testing::TestWithParam<ContactCase> {};

TEST_P(Contact, FollowsTheRoundedThreshold) {
    const ContactCase& c = GetParam();
    // The second body moves towards the first, so a contact shows as a
    // collision on top of the pull.
    Bodies bodies =
        With({Ball(200, 200, 0, 0, c.r1), Ball(200 + c.dx, 200 + c.dy, -0.5, -0.25, c.r2)});
    const Bodies pulled = PullOnly(bodies);
    AttractionPass(bodies);
    const bool collided = !testsupport::Identical(bodies, pulled);
    EXPECT_EQ(collided, c.touching);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, Contact,
                         testing::Values(
                             // Exactly touching whole radii is a contact: q <= rr.
                             ContactCase{28, 28, 56, 0, true}, ContactCase{28, 28, 56, 1, false},
                             // rr = 1069, 32.7^2 rounded: 30^2 + 13^2 = 1069 touches.
                             ContactCase{28, 4.7, 30, 13, true}, ContactCase{28, 4.7, 33, 0, false},
                             ContactCase{5, 3, 8, 0, true}, ContactCase{5, 3, 8, 1, false},
                             // rr = 59 for 4.7 and 3: 58 touches, 61 does not.
                             ContactCase{4.7, 3, 7, 3, true}, ContactCase{4.7, 3, 5, 6, false},
                             // The distance is rounded before squaring: 56.4 counts as 56.
                             ContactCase{28, 28, 56.4, 0, true},
                             ContactCase{28, 28, 56.5, 0.4, true},
                             ContactCase{28, 28, 56.6, 0, false}));

TEST(AttractionPass, CentresUnderHalfAPixelApartCollideWithoutPull) {
    // dx and dy round to 0: no pull (it would divide by zero), but q = 0 is
    // a contact. Equal weights head-on exchange their velocities.
    Bodies bodies = With({Ball(10, 10, 0.8, 0.6, 5), Ball(10.4, 10.3, 0, 0, 5)});
    AttractionPass(bodies);
    EXPECT_NEAR(bodies[0].VX, 0, 1e-12);
    EXPECT_NEAR(bodies[0].VY, 0, 1e-12);
    EXPECT_NEAR(bodies[1].VX, 0.8, 1e-12);
    EXPECT_NEAR(bodies[1].VY, 0.6, 1e-12);
}

class FarApart : public testing::TestWithParam<double> {};

TEST_P(FarApart, IsNoContactAndStaysFinite) {
    // Rounded distances beyond 46341 pixels square past 32 bits, and beyond
    // 2^31 they do not fit at all: neither may wrap into a contact.
    const double offset = GetParam();
    Bodies bodies = With({Ball(0, 0, 0, 0, 28), Ball(offset, offset, -1, -1, 28)});
    AttractionPass(bodies);
    EXPECT_NEAR(bodies[1].VX, -1, 1e-6);
    EXPECT_NEAR(bodies[1].VY, -1, 1e-6);
    EXPECT_NEAR(bodies[0].VX, 0, 1e-6);
    for (const Body& b : bodies) {
        EXPECT_TRUE(std::isfinite(b.VX) && std::isfinite(b.VY));
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, FarApart,
                         testing::Values(46341.0, 1.5e9, 3e9, 1e300, -3e9, -1e300));

TEST(RoundToInt32, SaturatesAtTheIntegerRange) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::lowest();
    EXPECT_EQ(simulation::RoundToInt32(2147483646.5), 2147483646);
    EXPECT_EQ(simulation::RoundToInt32(2147483647.4), kMax);
    EXPECT_EQ(simulation::RoundToInt32(1e300), kMax);
    EXPECT_EQ(simulation::RoundToInt32(-1e300), kMin);
    EXPECT_EQ(simulation::RoundToInt32(std::numeric_limits<double>::infinity()), kMax);
    EXPECT_EQ(simulation::RoundToInt32(std::numeric_limits<double>::quiet_NaN()), kMax);
}

}  // namespace
