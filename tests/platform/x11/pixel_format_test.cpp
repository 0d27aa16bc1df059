// Colours in the pixels of X visuals of several layouts, without X.
#include "platform/x11/pixel_format.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

using platform::Rgb;
using platform::x11::Channel;
using platform::x11::PixelFormat;

// Checks that 8-bit colours become pixel values and come back for channel masks of several widths
// and orders. Format builds a layout from three masks; one test runs a table through Encode and
// Decode, the other decodes pixels with foreign bits set.
constexpr PixelFormat Format(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return {Channel(red), Channel(green), Channel(blue)};
}

TEST(PixelFormat, EncodesAndDecodesEveryLayout) {
    constexpr PixelFormat kRgb24 = Format(0xFF0000, 0x00FF00, 0x0000FF);
    constexpr PixelFormat kBgr24 = Format(0x0000FF, 0x00FF00, 0xFF0000);
    constexpr PixelFormat kRgb30 = Format(0x3FF00000, 0x000FFC00, 0x000003FF);
    constexpr PixelFormat kRgb565 = Format(0xF800, 0x07E0, 0x001F);
    constexpr PixelFormat kNoBlue = Format(0xFF0000, 0x00FF00, 0);
    // Repeating the top two bits at the bottom stretches 8 bits over 10: 240 gives 960 + 3 = 963,
    // and 255 gives 1023, all ones, where a plain shift would stop at 1020.
    constexpr std::uint32_t kGrey10 = (240U << 2) | (240U >> 6);  // 240 of 255 in 10 bits
    struct Case {
        const char* name;
        PixelFormat format;
        Rgb colour;
        std::uint32_t pixel;
        // Kept apart from colour because narrow channels lose bits: 240 is 30 in five bits, read
        // back as 240 + 7 = 247, and 60 in six, read back as 240 + 3 = 243.
        Rgb decoded;
    };
    const Case cases[] = {
        {"24-bit white", kRgb24, {255, 255, 255}, 0xFFFFFF, {255, 255, 255}},
        {"24-bit colour", kRgb24, {1, 128, 254}, 0x0180FE, {1, 128, 254}},
        {"blue first", kBgr24, {1, 2, 3}, 0x030201, {1, 2, 3}},
        {"30-bit white is all ones", kRgb30, {255, 255, 255}, 0x3FFFFFFF, {255, 255, 255}},
        {"30-bit grey",
         kRgb30,
         {240, 240, 240},
         kGrey10 << 20 | kGrey10 << 10 | kGrey10,
         {240, 240, 240}},
        {"30-bit black", kRgb30, {0, 0, 0}, 0, {0, 0, 0}},
        {"16-bit white", kRgb565, {255, 255, 255}, 0xFFFF, {255, 255, 255}},
        // Five and six bits keep the top of each value, read back repeated.
        {"16-bit grey", kRgb565, {240, 240, 240}, 30U << 11 | 60U << 5 | 30U, {247, 243, 247}},
        {"a missing channel", kNoBlue, {10, 20, 30}, 0x0A1400, {10, 20, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.format.Encode(c.colour), c.pixel) << c.name;
        EXPECT_EQ(c.format.Decode(c.pixel), c.decoded) << c.name;
    }
}

// Bits outside a channel's mask belong to other channels or to nothing.
TEST(PixelFormat, DecodingIgnoresOtherBits) {
    constexpr PixelFormat kRgb24 = Format(0xFF0000, 0x00FF00, 0x0000FF);
    EXPECT_EQ(kRgb24.Decode(0xAB123456), (Rgb{0x12, 0x34, 0x56}));
    // Every bit but the mask's own six is set, so a bit leaking in would make this nonzero.
    EXPECT_EQ((Channel(0x0000FC00).Decode(0xFFFF03FF)), 0);
}

}  // namespace
