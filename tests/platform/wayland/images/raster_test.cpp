// The circle rasteriser and the program's own pictures on Wayland, without a
// compositor.
#include "platform/wayland/images/raster.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wayland/images/pixel_span.h"
#include "tests/support/wayland/pixel_image.h"
#include "tests/support/wayland/readback.h"

namespace {

using platform::Circle;
using platform::wayland::Encode;
using platform::wayland::TraceCircle;
using testsupport::wayland::PixelImage;

using Pixels = std::set<std::pair<int, int>>;

Pixels Outline(int diameter) {
    Pixels pixels;
    TraceCircle(diameter, [&](int x, int y) { pixels.emplace(x, y); });
    return pixels;
}

// One 8-connected ring: every pixel reachable from any other.
bool Connected(const Pixels& pixels) {
    Pixels seen;
    std::vector<std::pair<int, int>> todo{*pixels.begin()};
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        if (!pixels.contains({x, y}) || !seen.insert({x, y}).second) {
            continue;
        }
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                todo.emplace_back(x + dx, y + dy);
            }
        }
    }
    return seen.size() == pixels.size();
}

// The outline fills its box edge to edge, is symmetric both ways and about
// the diagonal, has no gaps and is thin: about pi times the diameter pixels,
// as a zero-width arc of the same box is on X.
TEST(TraceCircle, IsAThinClosedSymmetricRingInItsBox) {
    for (const int diameter : {2, 3, 6, 7, 10, 14, 41, 56, 57, 200, 1001}) {
        SCOPED_TRACE(diameter);
        const Pixels pixels = Outline(diameter);
        int left = diameter, top = diameter, right = 0, bottom = 0;
        for (const auto& [x, y] : pixels) {
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
            EXPECT_TRUE(pixels.contains({diameter - x, y}));
            EXPECT_TRUE(pixels.contains({x, diameter - y}));
            EXPECT_TRUE(pixels.contains({y, x}));
        }
        EXPECT_EQ(left, 0);
        EXPECT_EQ(top, 0);
        EXPECT_EQ(right, diameter);
        EXPECT_EQ(bottom, diameter);
        EXPECT_TRUE(Connected(pixels));
        const double perimeter = 3.14159265 * diameter;
        EXPECT_GE(static_cast<double>(pixels.size()), 0.8 * perimeter - 2);
        EXPECT_LE(static_cast<double>(pixels.size()), 1.2 * perimeter + 4);
    }
}

TEST(TraceCircle, TinyCirclesAreADotOrASquare) {
    EXPECT_EQ(Outline(0), (Pixels{{0, 0}}));
    EXPECT_EQ(Outline(1), (Pixels{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
}

// Circles crossing each other and the image's edges, drawn again in the
// background colour, leave the image as it was.
TEST(PixelImage, CircleInTheBackgroundColourErasesExactly) {
    PixelImage image;
    image.Resize({120, 90}, Encode(platform::kBlack));
    const Circle circles[] = {{10, 10, 56}, {40, 20, 56}, {-5, 70, 30}, {100, -3, 25}, {60, 60, 0}};
    for (const Circle& c : circles) {
        image.Span().DrawCircle(c, Encode(platform::kWhite));
    }
    const auto white = [&] {
        const testsupport::Image read = testsupport::wayland::ToImage(image.Span());
        return std::count(read.Pixels.begin(), read.Pixels.end(), platform::kWhite);
    };
    EXPECT_GT(white(), 300);
    for (const Circle& c : circles) {
        image.Span().DrawCircle(c, Encode(platform::kBlack));
    }
    EXPECT_EQ(white(), 0);
}

TEST(PixelImage, ResizeKeepsContentAndFillsWhatIsNewWithTheBackground) {
    PixelImage image;
    image.Resize({40, 30}, Encode(platform::kBlack));
    image.Span().Fill({5, 5, 10, 10}, Encode(platform::kWhite));
    image.Resize({60, 20}, Encode(platform::Rgb{1, 2, 3}));
    const testsupport::Image read = testsupport::wayland::ToImage(image.Span());
    ASSERT_EQ(read.Width, 60);
    ASSERT_EQ(read.Height, 20);
    EXPECT_EQ(read.At(5, 5), platform::kWhite);
    EXPECT_EQ(read.At(14, 14), platform::kWhite);
    EXPECT_EQ(read.At(30, 10), platform::kBlack);
    EXPECT_EQ(read.At(45, 10), (platform::Rgb{1, 2, 3}));
}

// Copies are clipped to both pictures and stay aligned.
TEST(PixelSpan, CopyClipsToBothPictures) {
    PixelImage from, to;
    from.Resize({10, 10}, Encode(platform::kBlack));
    from.Span().Fill({0, 0, 1, 1}, Encode(platform::kWhite));
    from.Span().Fill({9, 9, 1, 1}, Encode(platform::Rgb{9, 9, 9}));
    to.Resize({8, 8}, Encode(platform::Rgb{5, 5, 5}));
    to.Span().Copy(from.Span(), -2, -2, {0, 0, 20, 20});
    const testsupport::Image read = testsupport::wayland::ToImage(to.Span());
    EXPECT_EQ(read.At(0, 0), (platform::Rgb{5, 5, 5}));  // left of the source
    EXPECT_EQ(read.At(2, 2), platform::kWhite);
    EXPECT_EQ(read.At(7, 7), platform::kBlack);
}

}  // namespace
