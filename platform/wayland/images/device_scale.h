// Logical pixels to device pixels at a scale counted in 120ths, as
// wp_fractional_scale_v1 gives it (a whole scale of 2 is 240), the range of
// scales the program draws at, the damage a compositor reads right at a
// fractional one, and the way a surface's buffer is shown at its scale:
// pure arithmetic, so that the title bar's pieces can be tested without a
// compositor.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>

#include "platform/geometry.h"

namespace platform::wayland {

inline constexpr int kScaleUnit = 120;  // 120ths of a device pixel to the logical pixel

// The scales of real screens: no desktop compositor offers more than 4
// (GNOME's limit; the densest panels sold are drawn at 3), and none less
// than 1. Whatever a compositor sends is kept within these, so that no
// size worked out from a scale can overflow and no buffer is 0 pixels
// high: past them the compositor stretches the window, blurred but shown.
inline constexpr int kMinWholeScale = 1;
inline constexpr int kMaxWholeScale = 4;
inline constexpr int kMinScale = kMinWholeScale * kScaleUnit;
inline constexpr int kMaxScale = kMaxWholeScale * kScaleUnit;

constexpr int ClampedScale(std::int64_t scale) {
    return static_cast<int>(std::clamp<std::int64_t>(scale, kMinScale, kMaxScale));
}

// Rounded to the nearest device pixel, halves upwards, as the protocol
// rounds a surface's size; negative positions round the same way. Held in
// int, however large the logical size.
constexpr int DevicePixels(int logical, int scale) {
    const std::int64_t scaled = std::int64_t{logical} * scale + kScaleUnit / 2;
    const std::int64_t floor =
        scaled >= 0 ? scaled / kScaleUnit : -((-scaled + kScaleUnit - 1) / kScaleUnit);
    return static_cast<int>(std::clamp<std::int64_t>(floor, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Each edge rounded on its own, so that rectangles that meet in logical
// pixels meet in device pixels too, with no gap and no overlap.
constexpr Rect DeviceRect(const Rect& logical, int scale) {
    const int x = DevicePixels(logical.X, scale);
    const int y = DevicePixels(logical.Y, scale);
    return {x, y, DevicePixels(logical.Right(), scale) - x,
            DevicePixels(logical.Bottom(), scale) - y};
}

// An output's scale from the size of its mode over its logical size, in
// 120ths, rounded to the nearest (compositors round the logical size); the
// longer sides are compared, so that a rotated output needs no turning.
// Nothing for sizes that say nothing.
constexpr std::optional<int> ModeOverLogical(Size mode, Size logical) {
    const std::int64_t modeSide = std::max(mode.W, mode.H);
    const std::int64_t logicalSide = std::max(logical.W, logical.H);
    if (modeSide <= 0 || logicalSide <= 0) {
        return std::nullopt;
    }
    return ClampedScale((modeSide * kScaleUnit + logicalSide / 2) / logicalSide);
}

// Device pixels from one edge where the device and logical grids meet to
// the next: at n/120 every n / gcd(n, 120) device pixels (5 at 1.25, 3 at
// 1.5, 7 at 1.75); 1 at a whole scale.
constexpr int GridStep(int scale) {
    return scale % kScaleUnit == 0 ? 1 : scale / std::gcd(scale, kScaleUnit);
}

// Logical pixels from one edge where the two grids meet to the next: a
// logical size that is a multiple of this has a whole device size (4 at
// 1.25 and 1.75, 2 at 1.5); 1 at a whole scale.
constexpr int LogicalStep(int scale) { return kScaleUnit / std::gcd(scale, kScaleUnit); }

// Whether a surface of this logical size is shown at the scale from a buffer
// of its device size pixel for pixel. When it is not (a size the compositor
// imposes, such as a maximised window's), the compositor maps the buffer's
// rounded size onto the exact fractional rectangle, resampling the picture.
constexpr bool WholeAt(Size logical, int scale) {
    return std::int64_t{logical.W} * scale % kScaleUnit == 0 &&
           std::int64_t{logical.H} * scale % kScaleUnit == 0;
}

// A rectangle of a buffer shown at a fractional scale, widened outward to
// the nearest edges where both grids meet: damage that ends inside a logical
// pixel is rounded inward by some compositors (KWin), which then leave
// pixels of the last frame on the screen. Exact at a whole scale. The
// buffer's coordinates are non-negative.
constexpr Rect OnLogicalGrid(const Rect& device, int scale) {
    const int step = GridStep(scale);
    const auto down = [step](int v) { return v / step * step; };
    const auto up = [step](int v) {
        return static_cast<int>((std::int64_t{v} + step - 1) / step * step);
    };
    if (device.Empty()) {
        return device;
    }
    const int x = down(device.X);
    const int y = down(device.Y);
    return {x, y, up(device.Right()) - x, up(device.Bottom()) - y};
}

// The damage for a change to a buffer shown through a viewport at the
// logical size: on the grid (above) where the size is whole; where it is
// not, the compositor's resampling moves each grid edge by up to half a
// pixel, rounds the damage inward by up to a logical pixel, and its filter
// reads a pixel beyond, so the damage takes one grid step more on every
// side, which covers all three. The buffer's coordinates are non-negative.
constexpr Rect CompositorReach(const Rect& device, int scale, Size logical) {
    if (device.Empty() || WholeAt(logical, scale)) {
        return OnLogicalGrid(device, scale);
    }
    const int step = GridStep(scale);
    const int x = std::max(0, device.X - step);
    const int y = std::max(0, device.Y - step);
    return OnLogicalGrid({x, y, device.Right() + step - x, device.Bottom() + step - y}, scale);
}

// The scale a surface is drawn at and how its buffer, in device pixels, is
// shown at the logical size: through a viewport (always where the
// compositor gives fractional scales, and at a fractional scale worked out
// from an output's sizes), otherwise with the whole scale as the buffer
// scale.
struct DeviceScale {
    int In120ths = kScaleUnit;
    bool Viewported = false;

    // The buffer scale the compositor is told: 1 where a viewport does the work.
    constexpr int BufferScale() const { return Viewported ? 1 : In120ths / kScaleUnit; }
    // A rectangle of a buffer shown at the logical size, damaged as far as
    // the compositor's reading of it reaches.
    constexpr Rect DamageOf(const Rect& device, Size logical) const {
        return Viewported ? CompositorReach(device, In120ths, logical) : device;
    }
};

}  // namespace platform::wayland
