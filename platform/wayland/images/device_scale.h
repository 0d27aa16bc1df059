// Logical pixels to device pixels at a scale counted in 120ths, as
// wp_fractional_scale_v1 gives it (a whole scale of 2 is 240): pure
// arithmetic, so that the title bar's pieces can be tested without a
// compositor.
#pragma once

#include <cstdint>

#include "platform/geometry.h"

namespace platform::wayland {

inline constexpr int kScaleUnit = 120;  // 120ths of a device pixel to the logical pixel

// Rounded to the nearest device pixel, halves upwards, as the protocol
// rounds a surface's size; negative positions round the same way.
constexpr int DevicePixels(int logical, int scale) {
    const std::int64_t scaled = std::int64_t{logical} * scale + kScaleUnit / 2;
    const std::int64_t floor =
        scaled >= 0 ? scaled / kScaleUnit : -((-scaled + kScaleUnit - 1) / kScaleUnit);
    return static_cast<int>(floor);
}

// Each edge rounded on its own, so that rectangles that meet in logical
// pixels meet in device pixels too, with no gap and no overlap.
constexpr Rect DeviceRect(const Rect& logical, int scale) {
    const int x = DevicePixels(logical.X, scale);
    const int y = DevicePixels(logical.Y, scale);
    return {x, y, DevicePixels(logical.Right(), scale) - x,
            DevicePixels(logical.Bottom(), scale) - y};
}

}  // namespace platform::wayland
