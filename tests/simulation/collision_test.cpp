/*
 * Checks how Stoss changes the velocities of two bodies that meet. The tests build a five-body
 * table with Pair, call Stoss on bodies 0 and 1, and judge the result in one of two ways: against
 * expected velocities or a bit-for-bit copy, or by comparing the sums Totals takes before and
 * after the call.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "simulation/bodies.h"
#include "tests/support/bodies.h"

namespace {

using simulation::Bodies;
using simulation::Body;
using simulation::Stoss;

using testsupport::Ball;

// Bodies 0 and 1 collide; the other three are parked and must stay untouched.
Bodies Pair(const Body& a, const Body& b) {
    Bodies bodies{};
    bodies[0] = a;
    bodies[1] = b;
    // Bodies 2 to 4 land at x = 2000, 3000 and 4000. They move, so a Stoss that stopped or
    // reversed one would show up.
    for (std::size_t n = 2; n < 5; ++n) {
        bodies[n] = Ball(1000.0 * static_cast<double>(n), 0, 0.5, -0.5, 3);
    }
    return bodies;
}

struct Momentum {
    double px, py, energy;
    double scale;  // sum of |Weight * velocity|, for the rounding tolerance
};

Momentum Totals(const Bodies& bodies) {
    Momentum m{0, 0, 0, 0};
    for (const Body& b : bodies) {
        // Absolute values keep the scale above zero when momenta cancel: equal weights at +1 and
        // -1 give px = 0, and a tolerance relative to px would allow no rounding at all.
        m.scale += b.Weight * (std::fabs(b.VX) + std::fabs(b.VY));
        m.px += b.Weight * b.VX;
        m.py += b.Weight * b.VY;
        m.energy += b.Weight * (b.VX * b.VX + b.VY * b.VY) / 2;
    }
    return m;
}

TEST(Stoss, EqualWeightsHeadOnExchangeVelocities) {
    Bodies bodies = Pair(Ball(0, 0, 1, 0, 5), Ball(10, 0, 0, 0, 5));
    Stoss(bodies, 0, 1);
    EXPECT_EQ(bodies[0].VX, 0.0);
    EXPECT_EQ(bodies[0].VY, 0.0);
    EXPECT_EQ(bodies[1].VX, 1.0);
    EXPECT_EQ(bodies[1].VY, 0.0);

    // The second offer of the same pair in a frame finds it separating.
    const Bodies after = bodies;
    // Body 1 now leaves at speed 1 while body 0 rests. The indices are swapped as well, so the
    // answer may not depend on the order of the pair.
    Stoss(bodies, 1, 0);
    EXPECT_TRUE(testsupport::Identical(after, bodies));
}

struct Unchanged {
    const char* name;
    Body a, b;
};

class StossLeavesAlone : public testing::TestWithParam<Unchanged> {};

TEST_P(StossLeavesAlone, Velocities) {
    Bodies bodies = Pair(GetParam().a, GetParam().b);
    const Bodies before = bodies;
    Stoss(bodies, 0, 1);
    EXPECT_TRUE(testsupport::Identical(before, bodies));
}

// In Perpendicular the centres lie along X while both velocities lie along Y, so nothing moves
// along the line of centres and there is nothing to exchange.
INSTANTIATE_TEST_SUITE_P(
    Cases, StossLeavesAlone,
    testing::Values(Unchanged{"Separating", Ball(0, 0, -1, 0.5, 5), Ball(10, 0, 1, 0, 28)},
                    Unchanged{"Perpendicular", Ball(0, 0, 0, 1, 5), Ball(10, 0, 0, -2, 5)},
                    // Coinciding centres have no line of centres; the bare
                    // formula would turn both velocities into NaN.
                    Unchanged{"SameCentre", Ball(7, 7, 1, 2, 5), Ball(7, 7, -3, 0, 28)}),
    [](const testing::TestParamInfo<Unchanged>& p) { return p.param.name; });

TEST(Stoss, LightBodyReboundsFromHeavyOne) {
    const double s = 1.5;
    Bodies bodies = Pair(Ball(0, 0, s, 0, 4.7), Ball(32, 0, 0, 0, 28));
    const Momentum before = Totals(bodies);
    Stoss(bodies, 0, 1);

    // Weight grows with the cube of the radius, so the factor 50 in Ball cancels and mu is the
    // weight ratio. A head-on elastic collision gives the heavy body 2 / (1 + mu) = 0.00941 of s
    // and the light one (1 - mu) / (1 + mu) = -0.99059 of s.
    const double mu = std::pow(28 / 4.7, 3.0);
    EXPECT_NEAR(mu, 211.44, 0.01);
    EXPECT_NEAR(bodies[1].VX, 0.00941 * s, 1e-5);
    EXPECT_NEAR(bodies[0].VX, -0.99059 * s, 1e-5);
    EXPECT_EQ(bodies[0].VY, 0.0);
    EXPECT_EQ(bodies[1].VY, 0.0);

    const Momentum after = Totals(bodies);
    EXPECT_NEAR(after.px, before.px, 1e-12 * before.scale);
    EXPECT_NEAR(after.energy, before.energy, 1e-9 * before.energy);
}

TEST(Stoss, ObliqueCollisionsConserveMomentumAndEnergy) {
    // Each pair overlaps and is approaching; in the first the centres are 50 apart and the radii
    // add up to 56.
    const Body cases[][2] = {
        {Ball(0, 0, 2, 1, 28), Ball(40, 30, -1, -0.5, 28)},
        {Ball(5, 9, 0.3, -2.1, 3), Ball(9, 3, -1.2, 0.4, 5)},
        {Ball(100, 100, -0.7, -0.2, 28), Ball(70.5, 90.25, 0.1, 0.05, 4.7)},
    };
    for (const auto& c : cases) {
        Bodies bodies = Pair(c[0], c[1]);
        const Momentum before = Totals(bodies);
        Stoss(bodies, 0, 1);
        const Momentum after = Totals(bodies);
        // A Stoss that did nothing would conserve everything, so the velocity must also have
        // changed.
        EXPECT_NE(bodies[0].VX, c[0].VX);
        EXPECT_NEAR(after.px, before.px, 1e-12 * before.scale);
        EXPECT_NEAR(after.py, before.py, 1e-12 * before.scale);
        EXPECT_NEAR(after.energy, before.energy, 1e-12 * before.energy);
    }
}

}  // namespace
