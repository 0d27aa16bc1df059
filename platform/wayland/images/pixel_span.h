// Pictures in the program's own memory, as the Wayland window draws them: 32
// bits a pixel in wl_shm's XRGB8888 layout (0xXXRRGGBB), row by row from the
// top-left; the unused top byte is all ones, so that a screenshot that takes
// it for alpha shows the pixel opaque. A PixelSpan is a view of pixels held
// elsewhere (a shared-memory buffer, a tile).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/geometry.h"
#include "platform/window_system.h"

namespace platform::wayland {

inline constexpr std::uint32_t Encode(Rgb c) {
    return 0xFF000000U | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
}

// The part of the rectangle to that a copy from (fromX, fromY) onwards of a
// picture of bounds from into one of bounds into fills: clipped to both,
// source and target kept aligned.
inline Rect CopiedPart(const Rect& from, const Rect& into, int fromX, int fromY, const Rect& to) {
    const int dx = to.X - fromX;
    const int dy = to.Y - fromY;
    const Rect source = Rect{fromX, fromY, to.W, to.H}.Intersect(from);
    return Rect{source.X + dx, source.Y + dy, source.W, source.H}.Intersect(into);
}

struct PixelSpan {
    std::uint32_t* Data = nullptr;
    int Width = 0, Height = 0;
    int Stride = 0;  // pixels from one row to the next

    Rect Bounds() const { return {0, 0, Width, Height}; }
    std::uint32_t* Row(int y) const {
        return Data + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(Stride);
    }

    // Each clipped to the span.
    void Fill(Rect r, std::uint32_t pixel) const;
    // The pixels of from at (fromX, fromY) onwards into the rectangle to.
    void Copy(const PixelSpan& from, int fromX, int fromY, Rect to) const;
    void DrawCircle(const Circle& c, std::uint32_t pixel) const;
};

}  // namespace platform::wayland
