// The buttons' symbols, from filled rectangles and two antialiased lines.
#include "platform/wayland/title_bar/button_symbols.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform::wayland {
namespace {

void Outline(const PixelSpan& target, const Rect& r, int stroke, std::uint32_t ink) {
    target.Fill({r.X, r.Y, r.W, stroke}, ink);
    target.Fill({r.X, r.Bottom() - stroke, r.W, stroke}, ink);
    target.Fill({r.X, r.Y, stroke, r.H}, ink);
    target.Fill({r.Right() - stroke, r.Y, stroke, r.H}, ink);
}

std::uint8_t Mix(std::uint8_t from, std::uint8_t to, double coverage) {
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * coverage));
}

// Both diagonals of the box. A pixel's coverage is how much of a line of
// the stroke's width passes over its centre, from its distance to the line,
// so that the lines look equally thick at any size.
void Cross(const PixelSpan& target, const Rect& box, int stroke, Rgb ink, Rgb background) {
    const Rect shown = box.Intersect(target.Bounds());
    const double size = box.W;
    const double half = stroke / 2.0;
    for (int y = shown.Y; y < shown.Bottom(); ++y) {
        for (int x = shown.X; x < shown.Right(); ++x) {
            const double dx = x - box.X + 0.5;
            const double dy = y - box.Y + 0.5;
            const double distance =
                std::min(std::abs(dx - dy), std::abs(dx + dy - size)) / std::sqrt(2.0);
            const double coverage = std::clamp(half + 0.5 - distance, 0.0, 1.0);
            if (coverage > 0) {
                target.Row(y)[x] = Encode({Mix(background.Red, ink.Red, coverage),
                                           Mix(background.Green, ink.Green, coverage),
                                           Mix(background.Blue, ink.Blue, coverage)});
            }
        }
    }
}

}  // namespace

void DrawSymbol(const PixelSpan& target, Symbol symbol, const Rect& box, int stroke, Rgb ink,
                Rgb background) {
    const std::uint32_t pixel = Encode(ink);
    switch (symbol) {
        case Symbol::Minimise:
            target.Fill({box.X, box.Y + (box.H - stroke) / 2, box.W, stroke}, pixel);
            break;
        case Symbol::Maximise:
            Outline(target, box, stroke, pixel);
            break;
        case Symbol::Restore: {
            // The window behind up and to the right, the one in front over it.
            const int offset = std::max(2 * stroke, box.W / 5);
            const Rect front{box.X, box.Y + offset, box.W - offset, box.H - offset};
            Outline(target, {box.X + offset, box.Y, box.W - offset, box.H - offset}, stroke, pixel);
            target.Fill(front, Encode(background));
            Outline(target, front, stroke, pixel);
            break;
        }
        case Symbol::Close:
            Cross(target, box, stroke, ink, background);
            break;
    }
}

}  // namespace platform::wayland
