// Bodies for the tests, and comparing body tables as the simulation
// promises them: bit for bit.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "simulation/bodies.h"

namespace testsupport {

// A body as the starting scene makes them: its weight follows its radius.
inline simulation::Body Ball(double x, double y, double vx, double vy, double radius) {
    return {x, y, vx, vy, std::pow(radius * 50, 3.0), radius};
}

// True when every field of every body has the same bits (so NaN equals the
// same NaN, and 0.0 differs from -0.0).
inline bool Identical(const simulation::Bodies& a, const simulation::Bodies& b) {
    const auto same = [](double x, double y) {
        return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
    };
    for (std::size_t n = 0; n < a.size(); ++n) {
        const simulation::Body& p = a[n];
        const simulation::Body& q = b[n];
        if (!same(p.X, q.X) || !same(p.Y, q.Y) || !same(p.VX, q.VX) || !same(p.VY, q.VY) ||
            !same(p.Weight, q.Weight) || !same(p.Radius, q.Radius)) {
            return false;
        }
    }
    return true;
}

}  // namespace testsupport
