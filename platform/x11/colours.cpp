// Pixel values for colours, computed, allocated in the colormap, or the
// nearest that it holds.
#include "platform/x11/colours.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <string>

#include "platform/x11/handles.h"

namespace platform::x11 {
namespace {

// Multiplying by 257 repeats the byte in both halves, so 0x80 becomes 0x8080, and dividing by it
// gives the same byte back.
constexpr std::uint16_t kChannelScale = 257;  // 8 bits to the protocol's 16: 255 is 65535

// The screen names its root visual only by id, so the entry with the class and masks has to be
// searched for under each depth. The result points into the setup data that screen belongs to, so
// it is not freed; it is null when no depth lists the id.
const xcb_visualtype_t* RootVisual(const xcb_screen_t& screen) {
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen.root_visual) {
                return visuals.data;
            }
        }
    }
    return nullptr;
}

// Seven characters and the terminating null fill the array exactly.
std::string Hex(Rgb colour) {
    std::array<char, 8> text{};
    static_cast<void>(std::snprintf(text.data(), text.size(), "#%02x%02x%02x", colour.Red,
                                    colour.Green, colour.Blue));
    return text.data();
}

std::uint8_t Channel8(std::uint16_t value) {
    return static_cast<std::uint8_t>(value / kChannelScale);
}

// The index of the cell nearest by the given distance.
template <class Distance>
std::uint32_t NearestCell(std::span<const xcb_rgb_t> cells, Distance distanceOf) {
    // Only a strictly smaller distance replaces the best, so the lowest index wins a tie. With no
    // cells the answer is 0.
    std::uint32_t best = 0;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (std::uint32_t i = 0; i < cells.size(); ++i) {
        const std::int64_t distance = distanceOf(cells[i]);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

Colours::Colours(xcb_connection_t* connection, const xcb_screen_t& screen)
    : connection_(connection),
      colormap_(screen.default_colormap),
      blackPixel_(screen.black_pixel),
      whitePixel_(screen.white_pixel) {
    const xcb_visualtype_t* visual = RootVisual(screen);
    // Without a visual, format_ stays empty and direct_ false, so colours go through the default
    // colormap.
    if (visual == nullptr) {
        return;
    }
    const PixelFormat masks{Channel(visual->red_mask), Channel(visual->green_mask),
                            Channel(visual->blue_mask)};
    // Pixel and Decode test format_ to decide whether they can do without the server, so it may be
    // set only where the masks alone fix the colours.
    if (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
        format_ = masks;
    }
    // DirectColor has the masks of TrueColor, but each channel's value is
    // an index into that channel's map, whose contents any client may set.
    direct_ = visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
    directFormat_ = masks;
    cells_ = visual->colormap_entries;
}

Colours::~Colours() {
    // The server counts allocations, one for each successful xcb_alloc_color. Two colours may have
    // been given the same pixel; it is then listed twice here and freed twice, which balances the
    // count.
    std::vector<std::uint32_t> pixels;
    for (const Known& known : known_) {
        if (known.Allocated) {
            pixels.push_back(known.Pixel);
        }
    }
    if (!pixels.empty()) {
        xcb_free_colors(connection_, colormap_, 0 /* plane mask */,
                        static_cast<std::uint32_t>(pixels.size()), pixels.data());
    }
}

std::uint32_t Colours::Pixel(Rgb colour) {
    if (format_) {
        return format_->Encode(colour);
    }
    if (colour == kBlack) {
        return blackPixel_;
    }
    if (colour == kWhite) {
        return whitePixel_;
    }
    const auto known = std::find_if(known_.begin(), known_.end(),
                                    [&](const Known& entry) { return entry.Colour == colour; });
    if (known != known_.end()) {
        return known->Pixel;
    }
    // With no place given for the error, a refusal and a lost connection both come back as a null
    // reply. The connection is therefore tested first, and only then does null mean that the
    // allocation failed.
    const Reply<xcb_alloc_color_reply_t> reply(xcb_alloc_color_reply(
        connection_,
        xcb_alloc_color(connection_, colormap_,
                        static_cast<std::uint16_t>(colour.Red * kChannelScale),
                        static_cast<std::uint16_t>(colour.Green * kChannelScale),
                        static_cast<std::uint16_t>(colour.Blue * kChannelScale)),
        nullptr));
    if (xcb_connection_has_error(connection_) != 0) {
        throw Error("lost the connection while allocating the colour " + Hex(colour));
    }
    if (reply) {
        known_.push_back({colour, reply->pixel, true});
    } else {
        // Nearest runs before the entry is added. If it throws, nothing is remembered, and the
        // next call for this colour asks the server again.
        known_.push_back({colour, Nearest(colour), false});  // the colormap is full
    }
    return known_.back().Pixel;
}

// Of a map of colours, the one nearest by the sum of squares of the
// channels' differences; of DirectColor's three maps, each channel's nearest.
std::uint32_t Colours::Nearest(Rgb colour) const {
    // Cell i of every map at once: for DirectColor, index i in each
    // channel, which the server looks up in each channel's map.
    const auto index = [](std::uint32_t i, const Channel& channel) {
        // The channels may differ in width while i runs over the largest map, so i is held at the
        // channel's last index. With 5 bits at shift 11, i = 40 becomes 31, and the result is 31
        // << 11 = 63488.
        return std::min(i, (1U << channel.Bits) - 1) << channel.Shift;
    };
    std::vector<std::uint32_t> pixels(cells_);
    for (std::uint32_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = direct_ ? index(i, directFormat_.Red) | index(i, directFormat_.Green) |
                                  index(i, directFormat_.Blue)
                            : i;
    }
    const Reply<xcb_query_colors_reply_t> reply(xcb_query_colors_reply(
        connection_,
        xcb_query_colors(connection_, colormap_, static_cast<std::uint32_t>(pixels.size()),
                         pixels.data()),
        nullptr));
    // The length is compared because the span below takes its size from pixels, not from the
    // reply; a shorter reply would be read past its end.
    if (!reply || xcb_query_colors_colors_length(reply.get()) != static_cast<int>(pixels.size())) {
        if (xcb_connection_has_error(connection_) != 0) {
            throw Error("lost the connection while reading the colormap for " + Hex(colour));
        }
        throw Error("could not read the screen's colormap for " + Hex(colour));
    }
    // The cells lie inside the reply's memory and are valid only while reply is in scope.
    const std::span<const xcb_rgb_t> cells(xcb_query_colors_colors(reply.get()), pixels.size());
    const auto square = [](int difference) {
        return static_cast<std::int64_t>(difference) * difference;
    };
    // Each channel is matched alone, so the pixel may join red from cell 3, green from cell 10 and
    // blue from cell 7. The cell numbers go through index again to give the same channel bits that
    // were queried.
    if (direct_) {
        const std::uint32_t red = NearestCell(
            cells, [&](const xcb_rgb_t& c) { return square(Channel8(c.red) - colour.Red); });
        const std::uint32_t green = NearestCell(
            cells, [&](const xcb_rgb_t& c) { return square(Channel8(c.green) - colour.Green); });
        const std::uint32_t blue = NearestCell(
            cells, [&](const xcb_rgb_t& c) { return square(Channel8(c.blue) - colour.Blue); });
        return index(red, directFormat_.Red) | index(green, directFormat_.Green) |
               index(blue, directFormat_.Blue);
    }
    // With a single map the cell number is the pixel value. For (200, 0, 0), a cell of (255, 0, 0)
    // is at 55 * 55 = 3025 and one of (180, 20, 20) at 3 * 400 = 1200, so the second is taken.
    return NearestCell(cells, [&](const xcb_rgb_t& c) {
        return square(Channel8(c.red) - colour.Red) + square(Channel8(c.green) - colour.Green) +
               square(Channel8(c.blue) - colour.Blue);
    });
}

}  // namespace platform::x11
