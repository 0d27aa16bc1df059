// One cursor's image from the bytes of an Xcursor file, as libwayland-cursor
// would show it at a size: of the images whose nominal size is nearest, the
// first (an animation shows its first frame). Pure, of the standard library
// only: the bytes come from a theme on disk that anyone may have written,
// so nothing in them is trusted.
//
// Why not a library: libwayland-cursor loads whole themes (every cursor of
// the theme and of those it inherits) and offers no load of one file, and
// libXcursor's header brings Xlib into the Wayland backend.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::wayland {

// Sides beyond any cursor's: the largest cursor size (256) at the largest
// scale (4) is 1024, and libwayland-cursor's own bound (32767) would let a
// file ask for gigabytes.
inline constexpr std::uint32_t kMaxCursorSide = 1024;

struct CursorImage {
    int Width = 0, Height = 0;
    int HotspotX = 0, HotspotY = 0;  // in the image's pixels, within its bounds
    // Premultiplied ARGB, one 32-bit word a pixel, row after row, no padding.
    std::vector<std::uint32_t> Pixels;
    friend bool operator==(const CursorImage&, const CursorImage&) = default;
};

// The image of the file nearest the size in pixels (the cursor size times
// the scale); ties go to the size listed first, as the library takes it.
// Nothing when the bytes are no Xcursor file, hold no image, or the chosen
// image does not lie whole within them or breaks the bounds.
std::optional<CursorImage> ReadCursorImage(std::span<const std::uint8_t> bytes, std::uint32_t size);

}  // namespace platform::wayland
