// The window icon drawn from its artwork, and the same artwork as SVG.
#include "platform/icon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/form1_icon.h"

namespace {

using platform::DrawIcon;

std::uint32_t Alpha(std::uint32_t argb) { return argb >> 24; }
std::uint32_t Grey(std::uint32_t argb) { return argb & 0xFF; }
std::uint32_t At(const std::vector<std::uint32_t>& pixels, int size, int x, int y) {
    return pixels.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                     static_cast<std::size_t>(x));
}

// Places on the 128-unit canvas of the program's icon, and what each must be
// at every size the window offers.
struct Place {
    const char* Name;
    float X, Y;
};

TEST(IconTest, EverySizeShowsTheRoundedSquareAndItsRings) {
    const Place outside{"the corner outside the rounding", 2, 2};
    const Place background{"the square between the rings", 64, 100};
    const Place heavyRing{"the top of a heavy body's ring", 44, 53};
    for (const int size : {16, 32, 48, 64}) {
        SCOPED_TRACE(size);
        const auto pixels = DrawIcon(display::kForm1Icon, size);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size * size));
        const auto at = [&](const Place& p) {
            const int x = static_cast<int>(p.X * static_cast<float>(size) / 128);
            const int y = static_cast<int>(p.Y * static_cast<float>(size) / 128);
            return At(pixels, size, x, y);
        };
        EXPECT_EQ(Alpha(at(outside)), 0U) << outside.Name;
        EXPECT_EQ(at(background), 0xFF000000U) << background.Name;
        EXPECT_EQ(Alpha(at(heavyRing)), 0xFFU) << heavyRing.Name;
        // A line 4 units wide covers at least half a pixel at every size.
        EXPECT_GE(Grey(at(heavyRing)), 0x60U) << heavyRing.Name;
    }
    EXPECT_TRUE(DrawIcon(display::kForm1Icon, 0).empty());
}

TEST(IconTest, LargeIconIsWhiteOnlyOnTheRings) {
    constexpr int kSize = 128;  // one pixel a canvas unit
    const auto pixels = DrawIcon(display::kForm1Icon, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const std::uint32_t p = At(pixels, kSize, x, y);
            const float cx = static_cast<float>(x) + 0.5F, cy = static_cast<float>(y) + 0.5F;
            float nearest = 1e9F;  // distance of the pixel's centre from the nearest line
            for (const platform::IconRing& r : display::kForm1Icon.Rings) {
                nearest = std::min(nearest, std::abs(std::hypot(cx - r.X, cy - r.Y) - r.Radius));
            }
            // A line 4 units wide reaches 2 from its middle; a pixel's
            // samples reach some 0.7 from its centre.
            if (nearest < 1.25F) {
                ASSERT_EQ(p, 0xFFFFFFFFU) << x << "," << y;
            } else if (nearest > 2.75F) {
                // Black, opaque or, on the rounded edge, partly (straight
                // alpha: the colour does not fade with the coverage).
                ASSERT_EQ(p & 0xFFFFFFU, 0U) << x << "," << y;
            }
        }
    }
}

TEST(IconTest, SvgHasTheSameArtwork) {
    const std::string svg = platform::IconSvg(display::kForm1Icon, "gravity");
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0U);
    for (const char* part :
         {"viewBox=\"0 0 128 128\"", "<title>gravity</title>",
          "<rect x=\"4\" y=\"4\" width=\"120\" height=\"120\" rx=\"22\" fill=\"#000000\"/>",
          "stroke=\"#ffffff\" stroke-width=\"4\"", "<circle cx=\"44\" cy=\"72\" r=\"19\"/>",
          "<circle cx=\"87\" cy=\"60\" r=\"19\"/>", "<circle cx=\"29\" cy=\"31\" r=\"7\"/>",
          "<circle cx=\"99\" cy=\"26\" r=\"6\"/>", "<circle cx=\"82\" cy=\"102\" r=\"8\"/>"}) {
        EXPECT_NE(svg.find(part), std::string::npos) << part;
    }
}

}  // namespace
