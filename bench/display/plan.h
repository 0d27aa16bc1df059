// How a run of the frame cycle goes: each round takes every size in turn; at
// each size, after a warm-up that is not counted, blocks of the program's
// frames alternate with blocks of a minimal frame.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Size {
    int Width, Height;
};

struct Plan {
    std::vector<Size> Sizes;
    int Rounds = 1;
    int WarmUpFrames = 0;
    int BlockFrames = 0;
    int Blocks = 0;
    int MeasuredFrames() const { return BlockFrames * Blocks; }
};

// "1920x1080".
inline std::string SizeName(Size size) {
    return std::to_string(size.Width) + "x" + std::to_string(size.Height);
}

}  // namespace bench
