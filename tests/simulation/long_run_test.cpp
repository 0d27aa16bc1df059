// Millions of frames from the starting scene, at fixed drawing-area sizes and
// with the area changing under the bodies. Run under the sanitisers, this
// shows that no step of a frame has undefined behaviour on the way; here it
// checks that every value stays finite.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "simulation/bodies.h"

namespace {

constexpr int kFrames = 2'000'000;

struct Area {
    float W, H;
};

// The first body and field that is not finite, or empty.
std::string FirstNonFinite(const simulation::Bodies& bodies) {
    for (std::size_t n = 0; n < bodies.size(); ++n) {
        const simulation::Body& b = bodies[n];
        const double fields[] = {b.X, b.Y, b.VX, b.VY};
        for (double value : fields) {
            if (!std::isfinite(value)) {
                return "body " + std::to_string(n);
            }
        }
    }
    return {};
}

class LongRun : public testing::TestWithParam<Area> {};

TEST_P(LongRun, StaysFiniteAtAFixedSize) {
    const Area area = GetParam();
    simulation::Bodies bodies{};
    simulation::BuildScene(bodies, area.W, area.H);
    for (int frame = 0; frame < kFrames; ++frame) {
        simulation::StepFrame(bodies, area.W, area.H);
        const std::string bad = FirstNonFinite(bodies);
        ASSERT_EQ(bad, "") << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LongRun,
                         testing::Values(Area{0, 0}, Area{1, 1}, Area{885, 717}, Area{1916, 1001},
                                         Area{7680, 4320}));

TEST(LongRunResizing, StaysFiniteWhileTheAreaChanges) {
    // A window resized every few thousand frames, minimised now and then.
    constexpr Area kAreas[] = {{885, 717}, {1916, 1001}, {0, 0},     {320, 200},
                               {1, 1},     {7680, 4320}, {1916, 40}, {60, 1001}};
    constexpr int kFramesPerArea = 3'000;
    simulation::Bodies bodies{};
    simulation::BuildScene(bodies, 885, 717);
    for (int frame = 0; frame < kFrames; ++frame) {
        const Area area =
            kAreas[static_cast<std::size_t>(frame / kFramesPerArea) % std::size(kAreas)];
        simulation::StepFrame(bodies, area.W, area.H);
        const std::string bad = FirstNonFinite(bodies);
        ASSERT_EQ(bad, "") << "frame " << frame;
    }
}

}  // namespace
