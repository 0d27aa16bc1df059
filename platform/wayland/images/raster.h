// The one rasteriser of circle outlines on Wayland: the pixels of a thin
// outline in a bounding square, as X draws a zero-width arc of that box.
// The same box always gives the same pixels, so a circle drawn again in the
// background colour erases exactly what it set.
#pragma once

#include <cmath>
#include <cstdlib>

namespace platform::wayland {

// Calls plot(dx, dy) for every pixel of the outline of the circle inscribed in
// the square [0, diameter] x [0, diameter] (both edges included), some pixels
// more than once. Each column near the top and bottom gets the pixel nearest
// the ideal circle, and by the circle's symmetry each row near the left and
// right edges, so the outline is one pixel thin and has no gaps.
template <class Plot>
void TraceCircle(int diameter, Plot&& plot) {
    if (diameter <= 1) {
        for (int dy = 0; dy <= diameter; ++dy) {
            for (int dx = 0; dx <= diameter; ++dx) {
                plot(dx, dy);
            }
        }
        return;
    }
    // In half pixels, so that the centre (diameter / 2) is a whole number.
    const double d = diameter;
    for (int i = 0; i <= diameter; ++i) {
        const int across = 2 * i - diameter;  // doubled distance from the centre
        const double along = std::sqrt(d * d - static_cast<double>(across) * across);
        // The steep part is covered by the rows; the columns go half a pixel
        // past the diagonal, so that the two meet without a gap.
        if (std::abs(across) > along + 1) {
            continue;
        }
        const int j = static_cast<int>(std::floor((d - along) / 2 + 0.5));
        plot(i, j);
        plot(i, diameter - j);
        plot(j, i);
        plot(diameter - j, i);
    }
}

}  // namespace platform::wayland
