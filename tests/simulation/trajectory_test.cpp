// The starting scene run for 20,000 frames must land on the same doubles on
// every build and optimisation level. The expected values were produced once
// by this program and checked for plausibility before they were frozen: the
// heavy pair keeps circling near the middle and the light bodies stay within
// the 885 x 717 area (at most a few pixels past an edge before reflecting).
#include <gtest/gtest.h>

#include "simulation/bodies.h"

namespace {

struct State {
    double X, Y, VX, VY;
};

struct Checkpoint {
    int frame;
    State bodies[5];
};

constexpr Checkpoint kCheckpoints[] = {
    {1,
     {{0x1.d87fedd8ca07bp+8, 0x1.669a2ef00404ep+8, -0x1.22735f84bfdc9p-12, 0x1.a2ef00404e05fp-4},
      {0x1.ba84b11b834efp+7, 0x1.64e8bed5ab6bep+8, 0x1.2c46e0d3bda41p-7, -0x1.97412a5494278p+0},
      {0x1.148b712c3a9a1p+9, 0x1.68af83e5d0f15p+8, -0x1.23b4f1597de3dp-5, 0x1.17c1f2e878a8ep+1},
      {0x1.bcb333ffd363dp+8, 0x1.669c38cec514ep+5, 0x1.1999ffe9b1eb2p+1, 0x1.c38cec514d9c5p-7},
      {0x1.9c80123724718p+8, 0x1.6665f58f1c9aap+8, 0x1.23724718058a2p-12, -0x1.a0a70e365649p-4}}},
    {1000,
     {{0x1.9ffb48a6b2b93p+8, 0x1.79d3f81ea4c3ep+8, -0x1.48f3850123c4ep-5, -0x1.c69dfa4ddf303p-5},
      {0x1.79ea7c5d05292p+8, 0x1.1fd6cdc48a8ap+9, -0x1.3fb498b9ecfa5p+0, -0x1.7f97697b08ec1p-2},
      {0x1.930f21cc5da7ep+8, 0x1.c8d8eccaf5eafp+7, 0x1.662fb8aa23197p+0, -0x1.d179fef2f8636p-3},
      {0x1.6081ede4a1bfbp+9, 0x1.ae310fc515495p+7, 0x1.202a6aeec0b7dp-1, 0x1.cf92b61397d69p+0},
      {0x1.d505d0a7f67b5p+8, 0x1.53c3673d8d68fp+8, 0x1.48d427e786609p-5, 0x1.cb932fe5cef71p-5}}},
    {10000,
     {{0x1.d58346392358ep+8, 0x1.5ae7211f2d077p+8, 0x1.244f970614df2p-5, 0x1.15776c2b9722dp-4},
      {0x1.ea85e9cd20153p+8, 0x1.d7251784a1f42p+8, -0x1.a7e9123d9f72ep+0, 0x1.058641f7395ddp-1},
      {0x1.3b23ebc45b0b3p+9, 0x1.6fe1ac0237849p+6, 0x1.0ea4d34cd8e27p-1, 0x1.9c99ca48cc77ap-1},
      {0x1.eead67c4a2a02p+6, 0x1.f1a91e81744ebp+7, -0x1.16dd46f09b896p-3, -0x1.b9297280f5e36p+0},
      {0x1.9f82c861c45d8p+8, 0x1.7800120ce6f2ap+8, -0x1.2445df6f75e88p-5, -0x1.13122904dfb3p-4}}},
    {20000,
     {{0x1.24045aec3495dp+9, 0x1.42756f2f88245p+9, 0x1.fa67646d436a3p-5, -0x1.5bc8e0492504p-4},
      {0x1.d31dcd5461092p+7, 0x1.329d9f029c0cap+9, 0x1.c74539a98c1acp-2, 0x1.322639bf4fccap+0},
      {0x1.20193b280b80bp+8, 0x1.093d8aed3aaddp+9, -0x1.2c8033a800456p-1, -0x1.d278a8a9c0ddep-1},
      {0x1.245a4386cfd71p+9, 0x1.ece51be7c3aabp+8, 0x1.842f0c3ea7bp-8, -0x1.b2511fb5ffbb2p+0},
      {0x1.3178fd5c21254p+9, 0x1.fc8b03fd16f0ep+8, -0x1.441069513590dp-2, -0x1.cae76ef50b8d7p-2}}},
};

TEST(Trajectory, StartingSceneIsReproducibleBitForBit) {
    constexpr float kW = 885;
    constexpr float kH = 717;
    simulation::Bodies bodies{};
    simulation::BuildScene(bodies, kW, kH);

    int frame = 0;
    for (const Checkpoint& checkpoint : kCheckpoints) {
        while (frame < checkpoint.frame) {
            simulation::StepFrame(bodies, kW, kH);
            ++frame;
        }
        for (std::size_t n = 0; n < bodies.size(); ++n) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << ", body " << n);
            const State& expected = checkpoint.bodies[n];
            EXPECT_EQ(bodies[n].X, expected.X);
            EXPECT_EQ(bodies[n].Y, expected.Y);
            EXPECT_EQ(bodies[n].VX, expected.VX);
            EXPECT_EQ(bodies[n].VY, expected.VY);
        }
    }
}

}  // namespace
