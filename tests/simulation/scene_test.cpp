/*
 * Builds the starting scene with BuildScene and compares it with exact doubles. Positions depend
 * on the area size and are checked for several sizes; velocities, radii and weights are checked at
 * one size.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "simulation/bodies.h"

namespace {

using simulation::Bodies;
using simulation::BuildScene;

struct ScenePositions {
    float W, H;
    double X[5], Y[5];
};

class SceneTest : public testing::TestWithParam<ScenePositions> {};

TEST_P(SceneTest, PlacesBodiesFromTheAreaSize) {
    const ScenePositions& p = GetParam();
    Bodies bodies{};
    BuildScene(bodies, p.W, p.H);
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(bodies[static_cast<std::size_t>(n)].X, p.X[n]);
        EXPECT_EQ(bodies[static_cast<std::size_t>(n)].Y, p.Y[n]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SceneTest,
    testing::Values(
        // The designed drawing area at 96 dpi.
        ScenePositions{885,
                       717,
                       {472.5, 221.25, 553.125, 442.5, 412.5},
                       {358.5, 358.5, 358.5, 44.8125, 358.5}},
        // A window smaller than the border: only the offsets of the pair remain.
        ScenePositions{0, 0, {30, 0, 0, 0, -30}, {0, 0, 0, 0, 0}}));

TEST(Scene, SetsVelocitiesRadiiAndWeights) {
    Bodies bodies{};
    BuildScene(bodies, 885, 717);

    const double radius[5] = {28, 4.7, 5, 3, 28};
    const double vx[5] = {0, 0, 0, 2.2, 0};
    // The heavy pair has opposite velocities and equal weights, so its own momentum adds up to
    // zero.
    const double vy[5] = {0.102, -1.6, 2.15, 0, -0.102};
    for (std::size_t n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(bodies[n].Radius, radius[n]);
        EXPECT_EQ(bodies[n].Weight, std::pow(radius[n] * 50, 3.0));
        EXPECT_EQ(bodies[n].VX, vx[n]);
        EXPECT_EQ(bodies[n].VY, vy[n]);
    }
    // The heavy pair is equal; the light bodies are two orders lighter.
    EXPECT_EQ(bodies[0].Weight, bodies[4].Weight);
    // These ratios are cubes of radius ratios, for example (28 / 5)^3 = 175.616.
    EXPECT_NEAR(bodies[0].Weight / bodies[1].Weight, 211.44, 0.01);
    EXPECT_NEAR(bodies[0].Weight / bodies[2].Weight, 175.616, 0.001);
    EXPECT_NEAR(bodies[0].Weight / bodies[3].Weight, 813.04, 0.01);
}

}  // namespace
