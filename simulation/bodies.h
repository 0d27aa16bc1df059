// The five bodies of the animation and the passes that advance them by one
// frame. Pure, deterministic arithmetic: every operation is rounded exactly
// as written (the build turns off FMA contraction and fast-math), so the same
// starting scene gives the same trajectory bit for bit on every build.
#pragma once

#include <array>

namespace simulation {

// Positions are pixels from the top-left of the drawing area, Y downwards;
// velocities are pixels per frame. Weight is the attracting and inertial
// quantity, (50 * Radius)^3; Radius is the radius of contact and drawing.
struct Body {
    double X, Y, VX, VY, Weight, Radius;
};

using Bodies = std::array<Body, 5>;

// Fills the table with the starting scene for a drawing area of W x H pixels:
// a heavy pair circling each other in the middle and three light bodies.
void BuildScene(Bodies& bodies, float W, float H);

// Step 1 of a frame: every body is pulled by every other one, and touching
// pairs are handed to Stoss. Changes velocities only.
void AttractionPass(Bodies& bodies);

// Elastic collision of bodies A and B along their line of centres, unless
// they are already moving apart. Changes the velocities of A and B only.
void Stoss(Bodies& bodies, int A, int B);

// Step 3 of a frame: moves every body by its velocity and reflects it off the
// edges of a drawing area of W x H pixels (its size at this moment).
void MovePass(Bodies& bodies, float W, float H);

// The whole of the simulation's share of one frame: the attraction pass, then
// the motion pass. The display runs the two with the surface flip between.
void StepFrame(Bodies& bodies, float W, float H);

}  // namespace simulation
