// Conversions of the simulation's doubles to whole pixels.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace simulation {

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4), as std::nearbyint does in the default rounding mode. Values
// beyond the 32-bit range saturate at its ends, and NaN counts as the far
// end, so that a body thrown arbitrarily far away is simply far away.
inline std::int32_t RoundToInt32(double value) {
    constexpr double kLowest = std::numeric_limits<std::int32_t>::lowest();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    const double rounded = std::nearbyint(value);
    if (rounded >= kLowest && rounded <= kHighest) {
        return static_cast<std::int32_t>(rounded);
    }
    return rounded < kLowest ? std::numeric_limits<std::int32_t>::lowest()
                             : std::numeric_limits<std::int32_t>::max();
}

// A double narrowed to a float as the edge tests and the drawing see it.
// Beyond the float range the value goes to infinity with its sign (the
// language leaves that conversion undefined, IEEE hardware does this).
inline float ToSingle(double value) {
    constexpr auto kMax = static_cast<double>(std::numeric_limits<float>::max());
    if (value > kMax) {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -kMax) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

}  // namespace simulation
