// Designs are in twips, 1440 to the logical inch; a window turns them into
// pixels at its density.
#pragma once

#include <cmath>

namespace platform {

inline constexpr double kTwipsPerInch = 1440;  // twips are 1/20 of a point

// Twips as whole pixels at dpi pixels to the inch, the nearest.
inline int TwipsToPixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

}  // namespace platform
