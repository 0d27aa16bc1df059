// Drawing the icon's artwork as anti-aliased pixels by supersampling, and
// writing it out as SVG.
#include "platform/icon.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>

namespace platform {
namespace {

// Samples per pixel along each axis: 8 x 8 gives 65 levels of coverage,
// more than an icon of 16 pixels can show.
constexpr int kSamples = 8;

// A point on the outline counts as inside. Only the four corner squares can fail the last test:
// elsewhere at least one of dx and dy is 0 and the other is at most Corner.
bool InRoundedSquare(const IconArtwork& a, float x, float y) {
    const float low = a.Inset, high = a.Canvas - a.Inset;
    if (x < low || x > high || y < low || y > high) {
        return false;
    }
    // Distance into a corner's square, from the centre of its arc.
    const float dx = std::max({low + a.Corner - x, x - (high - a.Corner), 0.0F});
    const float dy = std::max({low + a.Corner - y, y - (high - a.Corner), 0.0F});
    // With Canvas 32, Inset 0 and Corner 4, the point (1, 1) gives dx = dy = 3, and 18 > 16 puts
    // it outside; (1, 10) gives dx = 3 and dy = 0, and 9 <= 16 keeps it in.
    return dx * dx + dy * dy <= a.Corner * a.Corner;
}

// A line reaches half the stroke to either side of its radius. A point where rings cross still
// counts once.
bool OnRing(const IconArtwork& a, float x, float y) {
    return std::any_of(a.Rings.begin(), a.Rings.end(), [&](const IconRing& r) {
        return std::abs(std::hypot(x - r.X, y - r.Y) - r.Radius) <= a.Stroke / 2;
    });
}

// The mean of the two colours, weighted by samples and rounded to nearest. covered must be above 0
// and inked no larger than it. Dividing by covered, not by all samples, keeps the colour free of
// alpha: background 0, ink 255, 16 inked of 64 covered gives (4080 + 32) / 64 = 64.
std::uint32_t Channel(std::uint8_t background, std::uint8_t ink, int inked, int covered) {
    const int value = (background * (covered - inked) + ink * inked + covered / 2) / covered;
    return static_cast<std::uint32_t>(value);
}

// to_chars writes the shortest text that reads back as the same float, with a point whatever the
// locale. It adds no terminating zero, so the end comes from result.ptr.
std::string Number(float value) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return {text.data(), result.ptr};
}

std::string Colour(Rgb c) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text = "#";
    // High digit first, and two for every channel, so that 10 becomes "0a".
    for (const std::uint8_t channel : {c.Red, c.Green, c.Blue}) {
        text += kDigits[channel >> 4];
        text += kDigits[channel & 0xF];
    }
    return text;
}

}  // namespace

std::vector<std::uint32_t> DrawIcon(const IconArtwork& artwork, int size) {
    if (size < 1) {
        return {};
    }
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    // A canvas of 32 units at size 16 has 128 samples a side, 0.25 units apart, the first at
    // 0.125.
    const float unitsPerSample = artwork.Canvas / static_cast<float>(size * kSamples);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int covered = 0, inked = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Sample at the middle of its cell.
                    const float x =
                        (static_cast<float>(px * kSamples + sx) + 0.5F) * unitsPerSample;
                    const float y =
                        (static_cast<float>(py * kSamples + sy) + 0.5F) * unitsPerSample;
                    const bool ink = OnRing(artwork, x, y);
                    inked += ink ? 1 : 0;
                    // Ink counts as covered even outside the rounded square, so inked never
                    // exceeds covered.
                    covered += ink || InRoundedSquare(artwork, x, y) ? 1 : 0;
                }
            }
            // Leaves the pixel fully transparent, and keeps Channel from dividing by zero.
            if (covered == 0) {
                pixels.push_back(0);
                continue;
            }
            const Rgb b = artwork.Background, i = artwork.Ink;
            // Rounded to nearest: 64 covered samples give 255, 32 give 128. Unsigned, so that the
            // shift by 24 cannot run into a sign bit.
            const auto alpha = static_cast<std::uint32_t>(
                (covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
            pixels.push_back(alpha << 24 | Channel(b.Red, i.Red, inked, covered) << 16 |
                             Channel(b.Green, i.Green, inked, covered) << 8 |
                             Channel(b.Blue, i.Blue, inked, covered));
        }
    }
    return pixels;
}

std::string IconSvg(const IconArtwork& artwork, std::string_view title) {
    std::string svg;
    // The views may point into temporary strings such as Number's result: these live until the end
    // of the full call, and the text is copied before that.
    const auto add = [&](std::initializer_list<std::string_view> parts) {
        for (const std::string_view part : parts) {
            svg += part;
        }
    };
    const std::string canvas = Number(artwork.Canvas);
    const std::string inset = Number(artwork.Inset);
    const std::string side = Number(artwork.Canvas - 2 * artwork.Inset);
    add({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"});
    add({"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", canvas, "\" height=\"", canvas,
         "\" viewBox=\"0 0 ", canvas, " ", canvas, "\">\n"});
    add({"  <title>", title, "</title>\n"});
    add({"  <rect x=\"", inset, "\" y=\"", inset, "\" width=\"", side, "\" height=\"", side,
         "\" rx=\"", Number(artwork.Corner), "\" fill=\"", Colour(artwork.Background), "\"/>\n"});
    // The circles inherit these settings; without fill="none" they would be filled black.
    // Following the rect, they are painted over it, as ink wins over background in DrawIcon.
    add({"  <g fill=\"none\" stroke=\"", Colour(artwork.Ink), "\" stroke-width=\"",
         Number(artwork.Stroke), "\">\n"});
    for (const IconRing& r : artwork.Rings) {
        add({"    <circle cx=\"", Number(r.X), "\" cy=\"", Number(r.Y), "\" r=\"", Number(r.Radius),
             "\"/>\n"});
    }
    add({"  </g>\n</svg>\n"});
    return svg;
}

}  // namespace platform
