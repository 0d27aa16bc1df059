#include "simulation/bodies.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "simulation/rounding.h"

namespace simulation {
namespace {

// Weight grows with the cube of the radius, as the mass of a ball would.
constexpr double kWeightPerRadius = 50.0;

Body MakeBody(double x, double y, double vx, double vy, double radius) {
    return Body{x, y, vx, vy, std::pow(radius * kWeightPerRadius, 3.0), radius};
}

// The attracting body's pull on the pulled one has the same size a on both
// axes, so it always points along a diagonal. A strict comparison pushes a
// pulled body that shares a coordinate with the attracting one in the
// positive direction of that axis.
void Pull(Body& pulled, const Body& attracting, double a) {
    if (pulled.X > attracting.X) {
        pulled.VX = pulled.VX - a;
    } else {
        pulled.VX = pulled.VX + a;
    }
    if (pulled.Y > attracting.Y) {
        pulled.VY = pulled.VY - a;
    } else {
        pulled.VY = pulled.VY + a;
    }
}

// A centre reflects once it has crossed an edge; the radius plays no part.
// The far edge is compared in single precision, as the drawing area's size is.
bool OutsideEdge(double position, float edge) {
    return position < 0.0 || ToSingle(position) > edge;
}

}  // namespace

void BuildScene(Bodies& bodies, float W, float H) {
    // The positions are worked out in the single precision of the area's
    // size, then kept as doubles like everything else.
    const auto at = [](float position) { return static_cast<double>(position); };
    bodies[0] = MakeBody(at(W / 2 + 30), at(H / 2), 0.0, 0.102, 28.0);
    bodies[1] = MakeBody(at(W / 4), at(H / 2), 0.0, -1.6, 4.7);
    bodies[2] = MakeBody(at(W / 2 + W / 8), at(H / 2), 0.0, 2.15, 5.0);
    bodies[3] = MakeBody(at(W / 2), at(H / 16), 2.2, 0.0, 3.0);
    bodies[4] = MakeBody(at(W / 2 - 30), at(H / 2), 0.0, -0.102, 28.0);
}

void AttractionPass(Bodies& bodies) {
    const int count = static_cast<int>(bodies.size());
    for (int i = 0; i < count; ++i) {
        for (int n = 0; n < count; ++n) {
            if (n == i) {
                continue;
            }
            Body& pulled = bodies[static_cast<std::size_t>(n)];
            const Body& attracting = bodies[static_cast<std::size_t>(i)];

            // City-block distance in whole pixels. The sums and squares are
            // taken in 64 bits: rounded distances saturate at the 32-bit
            // range, and their squares overflow it from about 46341 pixels.
            const std::int64_t dx = RoundToInt32(std::fabs(attracting.X - pulled.X));
            const std::int64_t dy = RoundToInt32(std::fabs(attracting.Y - pulled.Y));

            if (dx + dy != 0) {
                const double d = static_cast<double>(dx + dy);
                const double a = attracting.Weight / std::pow(d, 2.0) / pulled.Weight;
                Pull(pulled, attracting, a);
            }

            const std::int64_t q = dx * dx + dy * dy;
            const std::int64_t rr = RoundToInt32(std::pow(pulled.Radius + attracting.Radius, 2.0));
            if (q <= rr) {
                Stoss(bodies, n, i);
            }
        }
    }
}

void Stoss(Bodies& bodies, int A, int B) {
    Body& a = bodies[static_cast<std::size_t>(A)];
    Body& b = bodies[static_cast<std::size_t>(B)];

    const double dX = b.X - a.X;
    const double dY = b.Y - a.Y;
    const double D2 = dX * dX + dY * dY;
    // Coinciding centres have no line of centres to exchange momentum along;
    // the formula would give 0/0 and poison both bodies with NaN for good.
    if (D2 == 0.0) {
        return;
    }
    const double mu = b.Weight / a.Weight;
    const double dVx = a.VX - b.VX;
    const double dVy = a.VY - b.VY;

    // Elastic collision of two weights: B gains 2 Wa / (Wa + Wb) times the
    // component of A's relative velocity along the line of centres, and A
    // loses Wb / Wa times that, which keeps momentum and kinetic energy.
    const double v = 2 * (dVy * dY + dX * dVx) / ((mu + 1) * D2);
    if (v < 0) {
        return;  // already moving apart
    }
    const double tX = v * dX;
    const double tY = v * dY;
    a.VX = (dVx - tX * mu) + b.VX;
    a.VY = (dVy - tY * mu) + b.VY;
    b.VX = tX + b.VX;
    b.VY = tY + b.VY;
}

void MovePass(Bodies& bodies, float W, float H) {
    for (Body& body : bodies) {
        body.X = body.X + body.VX;
        if (OutsideEdge(body.X, W)) {
            body.VX = body.VX * -1.0;
        }
        body.Y = body.Y + body.VY;
        if (OutsideEdge(body.Y, H)) {
            body.VY = body.VY * -1.0;
        }
    }
}

void StepFrame(Bodies& bodies, float W, float H) {
    AttractionPass(bodies);
    MovePass(bodies, W, H);
}

}  // namespace simulation
