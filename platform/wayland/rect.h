// Rectangles of pixels and the bounding boxes of circle outlines, as the
// Wayland window lays out and repaints them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace platform::wayland {

struct Rect {
    int X = 0, Y = 0, W = 0, H = 0;

    bool Empty() const { return W <= 0 || H <= 0; }
    int Right() const { return X + W; }
    int Bottom() const { return Y + H; }
    std::int64_t Area() const { return Empty() ? 0 : std::int64_t{W} * H; }

    Rect Intersect(const Rect& o) const {
        const int x = std::max(X, o.X);
        const int y = std::max(Y, o.Y);
        const int r = std::min(Right(), o.Right());
        const int b = std::min(Bottom(), o.Bottom());
        return r > x && b > y ? Rect{x, y, r - x, b - y} : Rect{};
    }
    Rect Union(const Rect& o) const {
        const int x = std::min(X, o.X);
        const int y = std::min(Y, o.Y);
        return {x, y, std::max(Right(), o.Right()) - x, std::max(Bottom(), o.Bottom()) - y};
    }
    bool Contains(const Rect& o) const {
        return o.X >= X && o.Y >= Y && o.Right() <= Right() && o.Bottom() <= Bottom();
    }
    bool Touches(const Rect& o) const {
        return X <= o.Right() && o.X <= Right() && Y <= o.Bottom() && o.Y <= Bottom();
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A circle outline as drawn: its bounding square in inner pixel coordinates.
struct Circle {
    int Left, Top, Diameter;
    friend bool operator==(const Circle&, const Circle&) = default;
    // A thin outline touches the right and bottom edges of its box.
    Rect Bounds() const { return {Left, Top, Diameter + 1, Diameter + 1}; }
};

inline constexpr int kMaxCircleDiameter = 16384;  // pixels; larger circles are not drawn

// Where a circle of centre (x, y) and radius r lands on an image of the given
// size, or nothing when it lies wholly outside or cannot be drawn at all.
inline std::optional<Circle> PlaceCircle(float x, float y, float radius, int width, int height) {
    const double left = std::nearbyint(static_cast<double>(x) - static_cast<double>(radius));
    const double top = std::nearbyint(static_cast<double>(y) - static_cast<double>(radius));
    const double diameter = std::nearbyint(2.0 * static_cast<double>(radius));
    // Written so that NaN fails every test.
    const bool drawable = diameter >= 0 && diameter <= kMaxCircleDiameter && left + diameter >= 0 &&
                          left < width && top + diameter >= 0 && top < height;
    if (!drawable) {
        return std::nullopt;
    }
    return Circle{static_cast<int>(left), static_cast<int>(top), static_cast<int>(diameter)};
}

}  // namespace platform::wayland
