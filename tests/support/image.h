// A picture read back from a window, a surface or a screen, for the tests.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/window_system.h"

namespace testsupport {

// Pixels row by row from the top-left.
struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<platform::Rgb> Pixels;

    platform::Rgb At(int x, int y) const {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                      static_cast<std::size_t>(x)];
    }
};

}  // namespace testsupport
