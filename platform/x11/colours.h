// Colours as pixel values of the screen's visual: worked out from its channel
// masks where they fix the colours (TrueColor), taken from the screen's
// colormap where it decides them (DirectColor, PseudoColor, StaticColor, the
// grey visuals).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

#include "platform/window_system.h"
#include "platform/x11/pixel_format.h"

namespace testsupport {
struct Inspection;
}

namespace platform::x11 {

class Colours {
  public:
    // For the screen's root visual and default colormap.
    Colours(xcb_connection_t* connection, const xcb_screen_t& screen);
    Colours(const Colours&) = delete;
    Colours& operator=(const Colours&) = delete;
    // Gives back to the colormap what was taken from it.
    ~Colours();

    // Through the colormap, black and white are the screen's own, which
    // every colormap holds; any other colour is allocated read-only (shared
    // with any client that has the same) the first time it is asked for: a
    // round trip for each of the handful the program draws with, none later.
    // When the colormap has no room left, the nearest colour it holds
    // stands in.
    std::uint32_t Pixel(Rgb colour);

  private:
    friend struct testsupport::Inspection;

    std::uint32_t Nearest(Rgb colour) const;

    xcb_connection_t* connection_;
    xcb_colormap_t colormap_;
    std::uint32_t blackPixel_, whitePixel_;
    std::optional<PixelFormat> format_;  // TrueColor
    // Otherwise: the visual's masks (DirectColor) and the cells of each
    // channel's map, or of its one map.
    PixelFormat directFormat_;
    bool direct_ = false;
    std::uint16_t cells_ = 0;
    struct Known {
        Rgb Colour;
        std::uint32_t Pixel;
        bool Allocated;  // to be freed; a colour only near it is not
    };
    std::vector<Known> known_;
};

}  // namespace platform::x11
