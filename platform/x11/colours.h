// Colours as pixel values of the screen's visual: worked out from its channel
// masks where it has them (TrueColor, DirectColor), taken from the screen's
// colormap where it has none (PseudoColor, StaticColor, the grey visuals).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

#include "platform/window_system.h"
#include "platform/x11/pixel_format.h"

namespace platform::x11 {

class Colours {
  public:
    // For the screen's root visual and default colormap.
    Colours(xcb_connection_t* connection, const xcb_screen_t& screen);
    Colours(const Colours&) = delete;
    Colours& operator=(const Colours&) = delete;
    // Gives back to the colormap what was taken from it.
    ~Colours();

    // Without masks, each colour is allocated read-only (shared with any
    // client that has the same) the first time it is asked for: a round trip
    // for each of the handful the program draws with, none later. Throws
    // Error naming the colour when the colormap has no room left for it.
    std::uint32_t Pixel(Rgb colour);

    // The colours of pixels read back from the server; without masks the
    // colormap is asked, once for all of them.
    std::vector<Rgb> Decode(std::span<const std::uint32_t> pixels) const;

  private:
    xcb_connection_t* connection_;
    xcb_colormap_t colormap_;
    std::optional<PixelFormat> format_;                     // when the visual has masks
    std::vector<std::pair<Rgb, std::uint32_t>> allocated_;  // otherwise
};

}  // namespace platform::x11
