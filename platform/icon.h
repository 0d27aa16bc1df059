// A window icon as artwork (rings on a rounded square, in units of a square
// canvas), drawn from it as ARGB pixels at any size or written out as SVG, so
// that the icon on the window and the one installed for the desktop come from
// the same data.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_system.h"

namespace platform {

struct IconRing {
    float X, Y, Radius;  // centre and radius of the line's middle, canvas units
};

struct IconArtwork {
    float Canvas;    // side of the square canvas
    float Inset;     // of the rounded square from each edge of the canvas
    float Corner;    // radius of the rounded square's corners
    Rgb Background;  // of the rounded square; outside it is transparent
    Rgb Ink;         // of the rings
    float Stroke;    // width of the rings' lines
    std::span<const IconRing> Rings;
};

// The artwork on size x size pixels, row by row from the top-left, each
// 0xAARRGGBB with straight (not premultiplied) alpha, as _NET_WM_ICON holds
// them. Edges are anti-aliased; empty for a size below 1.
std::vector<std::uint32_t> DrawIcon(const IconArtwork& artwork, int size);

// The artwork as a standalone SVG document.
std::string IconSvg(const IconArtwork& artwork, std::string_view title);

}  // namespace platform
