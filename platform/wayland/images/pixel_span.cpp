// Filling, copying and drawing circles on the program's own pictures.
#include "platform/wayland/images/pixel_span.h"

#include <algorithm>
#include <cstring>

#include "platform/wayland/images/raster.h"

namespace platform::wayland {

void PixelSpan::Fill(Rect r, std::uint32_t pixel) const {
    r = r.Intersect(Bounds());
    for (int y = r.Y; y < r.Bottom(); ++y) {
        std::fill_n(Row(y) + r.X, r.W, pixel);
    }
}

void PixelSpan::Copy(const PixelSpan& from, int fromX, int fromY, Rect to) const {
    const int dx = to.X - fromX;
    const int dy = to.Y - fromY;
    const Rect target = CopiedPart(from.Bounds(), Bounds(), fromX, fromY, to);
    for (int y = target.Y; y < target.Bottom(); ++y) {
        std::memcpy(Row(y) + target.X, from.Row(y - dy) + (target.X - dx),
                    static_cast<std::size_t>(target.W) * sizeof(std::uint32_t));
    }
}

void PixelSpan::DrawCircle(const Circle& c, std::uint32_t pixel) const {
    TraceCircle(c.Diameter, [&](int dx, int dy) {
        const int x = c.Left + dx;
        const int y = c.Top + dy;
        if (x >= 0 && y >= 0 && x < Width && y < Height) {
            Row(y)[x] = pixel;
        }
    });
}

}  // namespace platform::wayland
