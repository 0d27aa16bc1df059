// Pixel values for colours, computed or allocated in the colormap.
#include "platform/x11/colours.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/x11/handles.h"

namespace platform::x11 {
namespace {

constexpr std::uint16_t kChannelScale = 257;  // 8 bits to the protocol's 16: 255 is 65535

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

std::string Hex(Rgb colour) {
    std::array<char, 8> text{};
    static_cast<void>(std::snprintf(text.data(), text.size(), "#%02x%02x%02x", colour.Red,
                                    colour.Green, colour.Blue));
    return text.data();
}

}  // namespace

Colours::Colours(xcb_connection_t* connection, const xcb_screen_t& screen)
    : connection_(connection), colormap_(screen.default_colormap) {
    const xcb_visualtype_t* visual = RootVisual(screen);
    if (visual != nullptr && (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                              visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR)) {
        format_ = PixelFormat{Channel(visual->red_mask), Channel(visual->green_mask),
                              Channel(visual->blue_mask)};
    }
}

Colours::~Colours() {
    std::vector<std::uint32_t> pixels;
    pixels.reserve(allocated_.size());
    for (const auto& [colour, pixel] : allocated_) {
        pixels.push_back(pixel);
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
    const auto known = std::find_if(allocated_.begin(), allocated_.end(),
                                    [&](const auto& entry) { return entry.first == colour; });
    if (known != allocated_.end()) {
        return known->second;
    }
    const Reply<xcb_alloc_color_reply_t> reply(xcb_alloc_color_reply(
        connection_,
        xcb_alloc_color(connection_, colormap_,
                        static_cast<std::uint16_t>(colour.Red * kChannelScale),
                        static_cast<std::uint16_t>(colour.Green * kChannelScale),
                        static_cast<std::uint16_t>(colour.Blue * kChannelScale)),
        nullptr));
    if (!reply) {
        if (xcb_connection_has_error(connection_) != 0) {
            throw Error("lost the connection while allocating the colour " + Hex(colour));
        }
        throw Error("could not allocate the colour " + Hex(colour) +
                    ": the screen's colormap is full");
    }
    allocated_.emplace_back(colour, reply->pixel);
    return reply->pixel;
}

std::vector<Rgb> Colours::Decode(std::span<const std::uint32_t> pixels) const {
    std::vector<Rgb> colours;
    colours.reserve(pixels.size());
    if (format_) {
        for (const std::uint32_t pixel : pixels) {
            colours.push_back(format_->Decode(pixel));
        }
        return colours;
    }
    std::vector<std::uint32_t> distinct(pixels.begin(), pixels.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    const Reply<xcb_query_colors_reply_t> reply(xcb_query_colors_reply(
        connection_,
        xcb_query_colors(connection_, colormap_, static_cast<std::uint32_t>(distinct.size()),
                         distinct.data()),
        nullptr));
    if (!reply ||
        xcb_query_colors_colors_length(reply.get()) != static_cast<int>(distinct.size())) {
        throw Error("could not read the colours of the screen's colormap");
    }
    const xcb_rgb_t* rgb = xcb_query_colors_colors(reply.get());
    for (const std::uint32_t pixel : pixels) {
        const auto at =
            std::lower_bound(distinct.begin(), distinct.end(), pixel) - distinct.begin();
        const xcb_rgb_t& c = rgb[at];
        colours.push_back({static_cast<std::uint8_t>(c.red / kChannelScale),
                           static_cast<std::uint8_t>(c.green / kChannelScale),
                           static_cast<std::uint8_t>(c.blue / kChannelScale)});
    }
    return colours;
}

}  // namespace platform::x11
