// Sizes, rectangles and circle outlines in pixels, and where a circle drawn on an
// image lands: pure arithmetic shared by every window system.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace platform {

// Pixels. X draws arcs in 16 bits; the Wayland rasteriser draws no larger
// circle either, on purpose, so that both draw the same circles.
inline constexpr int kMaxCircleDiameter = 16384;

// A width and a height that travel together.
struct Size {
    int W = 0, H = 0;

    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int X = 0, Y = 0, W = 0, H = 0;

    // A rectangle without area covers nothing, whatever its corner.
    constexpr bool Empty() const { return W <= 0 || H <= 0; }
    constexpr int Right() const { return X + W; }
    constexpr int Bottom() const { return Y + H; }
    constexpr platform::Size Size() const { return {W, H}; }
    // 64 bits: a damaged area can be the whole 32767-pixel square.
    constexpr std::int64_t Area() const { return Empty() ? 0 : std::int64_t{W} * H; }

    // Empty, not negative, when the two do not meet.
    constexpr Rect Intersect(const Rect& o) const {
        const int x = std::max(X, o.X);
        const int y = std::max(Y, o.Y);
        const int r = std::min(Right(), o.Right());
        const int b = std::min(Bottom(), o.Bottom());
        return r > x && b > y ? Rect{x, y, r - x, b - y} : Rect{};
    }
    // The bounding box of both, where an empty one adds nothing.
    constexpr Rect Union(const Rect& o) const {
        if (o.Empty()) {
            return *this;
        }
        if (Empty()) {
            return o;
        }
        const int x = std::min(X, o.X);
        const int y = std::min(Y, o.Y);
        return {x, y, std::max(Right(), o.Right()) - x, std::max(Bottom(), o.Bottom()) - y};
    }
    // Whether o lies wholly inside, so that this rectangle hides it.
    constexpr bool Contains(const Rect& o) const {
        return o.X >= X && o.Y >= Y && o.Right() <= Right() && o.Bottom() <= Bottom();
    }
    // Overlapping or sharing an edge: merged, the two cost one copy, not two.
    constexpr bool Touches(const Rect& o) const {
        return X <= o.Right() && o.X <= Right() && Y <= o.Bottom() && o.Y <= Bottom();
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A circle outline as drawn: its bounding square in inner pixel coordinates.
struct Circle {
    int Left, Top, Diameter;
    friend constexpr bool operator==(const Circle&, const Circle&) = default;
    // An arc of a thin line may touch the right and bottom edges of its box.
    constexpr Rect Bounds() const { return {Left, Top, Diameter + 1, Diameter + 1}; }
};

// Where a circle of the given centre and radius is drawn on an image of the
// given size, rounded to whole pixels; nothing when it is not drawn at all:
// wholly outside the image, too large for 16-bit arcs, or not a number.
inline std::optional<Circle> PlaceCircle(float x, float y, float radius, Size image) {
    const double left = std::nearbyint(static_cast<double>(x) - static_cast<double>(radius));
    const double top = std::nearbyint(static_cast<double>(y) - static_cast<double>(radius));
    const double diameter = std::nearbyint(2.0 * static_cast<double>(radius));
    // Written so that NaN fails every test.
    const bool drawable = diameter >= 0 && diameter <= kMaxCircleDiameter && left + diameter >= 0 &&
                          left < image.W && top + diameter >= 0 && top < image.H;
    if (!drawable) {
        return std::nullopt;
    }
    return Circle{static_cast<int>(left), static_cast<int>(top), static_cast<int>(diameter)};
}

}  // namespace platform
