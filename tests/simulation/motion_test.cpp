#include <gtest/gtest.h>

#include "simulation/bodies.h"

namespace {

using simulation::Bodies;
using simulation::Body;
using simulation::MovePass;

constexpr float kW = 885;
constexpr float kH = 717;

struct EdgeCase {
    const char* name;
    double position, velocity;  // along the axis under test, before the move
    double moved, reflected;    // position and velocity after the move
};

// Each case runs on X and on Y against a far edge at 885, with the other
// axis at rest in the middle of a larger area; that axis must not change.
class EdgeReflection : public testing::TestWithParam<std::tuple<EdgeCase, bool>> {};

TEST_P(EdgeReflection, ReversesOnlyTheCrossedComponent) {
    const auto& [c, onY] = GetParam();
    constexpr double kMiddle = 300;
    constexpr float kEdge = 885;
    constexpr float kOther = 2000;
    Bodies bodies{};
    for (Body& b : bodies) {
        b = onY ? Body{kMiddle, c.position, 0, c.velocity, 1, 1}
                : Body{c.position, kMiddle, c.velocity, 0, 1, 1};
    }
    MovePass(bodies, onY ? kOther : kEdge, onY ? kEdge : kOther);
    for (const Body& b : bodies) {
        EXPECT_EQ(onY ? b.Y : b.X, c.moved);
        EXPECT_EQ(onY ? b.VY : b.VX, c.reflected);
        EXPECT_EQ(onY ? b.X : b.Y, kMiddle);
        EXPECT_EQ(onY ? b.VX : b.VY, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeReflection,
    testing::Combine(
        testing::Values(EdgeCase{"OnNearEdgeStays", -1, 1, 0, 1},
                        EdgeCase{"OnFarEdgeStays", 884, 1, 885, 1},
                        EdgeCase{"PastNearEdge", 0.25, -0.5, -0.25, 0.5},
                        EdgeCase{"PastFarEdge", 885, 0.5, 885.5, -0.5},
                        // 885.00001 is 885 in single precision, so it is not past the edge.
                        EdgeCase{"FarEdgeInSinglePrecision", 885, 0.00001, 885.00001, 0.00001},
                        EdgeCase{"FarEdgeNextFloat", 885, 0.0001, 885.0001, -0.0001},
                        EdgeCase{"Inside", 400, -2.25, 397.75, -2.25}),
        testing::Bool()),
    [](const auto& p) {
        return std::string(std::get<0>(p.param).name) + (std::get<1>(p.param) ? "_Y" : "_X");
    });

TEST(MovePass, ComesBackAfterCrossingByLessThanATravel) {
    Bodies bodies{};
    bodies[0] = Body{884.5, 10, 1, 0, 1, 1};
    MovePass(bodies, kW, kH);
    EXPECT_EQ(bodies[0].X, 885.5);
    MovePass(bodies, kW, kH);
    EXPECT_EQ(bodies[0].X, 884.5);
    EXPECT_EQ(bodies[0].VX, -1);
}

TEST(MovePass, FarBeyondAnEdgeOscillatesInPlace) {
    // Left outside by a shrinking window: the velocity flips every frame.
    Bodies bodies{};
    bodies[0] = Body{1000, -50, 1, -2, 1, 1};
    for (int frame = 0; frame < 6; ++frame) {
        MovePass(bodies, kW, kH);
        EXPECT_EQ(bodies[0].X, frame % 2 == 0 ? 1001 : 1000);
        EXPECT_EQ(bodies[0].Y, frame % 2 == 0 ? -52 : -50);
    }
    // Once the area has grown past it, it moves on freely.
    MovePass(bodies, 2000, 2000);
    MovePass(bodies, 2000, 2000);
    EXPECT_EQ(bodies[0].X, 1002);
}

TEST(MovePass, CornerReversesBothComponents) {
    Bodies bodies{};
    bodies[0] = Body{884, 716.5, 2, 1, 1, 1};
    bodies[1] = Body{0.5, 0.5, -1, -1, 1, 1};
    MovePass(bodies, kW, kH);
    EXPECT_EQ(bodies[0].VX, -2);
    EXPECT_EQ(bodies[0].VY, -1);
    EXPECT_EQ(bodies[1].VX, 1);
    EXPECT_EQ(bodies[1].VY, 1);
}

}  // namespace
