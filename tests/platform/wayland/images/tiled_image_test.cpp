// The tiled picture of a Wayland surface, without a compositor: each case
// runs the same steps on a tiled image and on a plain PixelImage, which
// holds every pixel; the two must read the same pixel for pixel, with just
// the tiles stored where the plain image is not all background, and as many
// kept for reuse as the case says.
#include "platform/wayland/images/tiled_image.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wayland/images/pixel_span.h"
#include "tests/support/inspection.h"
#include "tests/support/wayland/pixel_image.h"

namespace {

using platform::Circle;
using platform::Rect;
using platform::wayland::Encode;
using platform::wayland::PixelSpan;
using platform::wayland::TiledImage;
using testsupport::Inspection;
using testsupport::wayland::PixelImage;

constexpr std::uint32_t kBlack = Encode(platform::kBlack);
constexpr std::uint32_t kWhite = Encode(platform::kWhite);
constexpr std::uint32_t kGrey = Encode(platform::Rgb{90, 90, 90});

struct Size {
    int Width, Height;
};
struct Draw {
    Circle Shape;
    std::uint32_t Pixel = kWhite;
};
struct Erase {
    Circle Shape;  // drawn in black
};
using Step = std::variant<Size, Draw, Erase>;

struct Case {
    const char* Name;
    std::vector<Step> Steps;
    std::size_t Pooled;  // tiles, at the end
    std::uint32_t Background = kBlack;
};

void Apply(const Step& step, TiledImage& tiled, PixelImage& flat, std::uint32_t background) {
    if (const auto* size = std::get_if<Size>(&step)) {
        tiled.Resize({size->Width, size->Height});
        flat.Resize({size->Width, size->Height}, background);
    } else if (const auto* draw = std::get_if<Draw>(&step)) {
        tiled.DrawCircle(draw->Shape, draw->Pixel);
        flat.Span().DrawCircle(draw->Shape, draw->Pixel);
    } else {
        const Circle& shape = std::get<Erase>(step).Shape;
        tiled.DrawCircle(shape, kBlack);
        flat.Span().DrawCircle(shape, kBlack);
    }
}

// What the composer gets: copies into a bigger picture, one offset and
// clipped on every side, with what lies outside the source left as it was,
// one from inside a tile across the next.
std::vector<std::uint32_t> CopiedOut(const auto& copy, int width, int height) {
    std::vector<std::uint32_t> pixels(
        static_cast<std::size_t>(width + 20) * static_cast<std::size_t>(height + 20), 0xFF123456U);
    const PixelSpan target{pixels.data(), width + 20, height + 20, width + 20};
    copy(target, -7, 5, Rect{3, 1, width + 15, height + 15});
    copy(target, 37, 21, Rect{1, 2, 100, 60});
    return pixels;
}

// The tiles of the plain image that hold a pixel other than the background.
std::size_t TilesWithInk(const PixelImage& flat, std::uint32_t background) {
    constexpr int kSide = TiledImage::kTileSide;
    std::size_t tiles = 0;
    for (int top = 0; top < flat.Height(); top += kSide) {
        for (int left = 0; left < flat.Width(); left += kSide) {
            bool ink = false;
            for (int y = top; y < std::min(top + kSide, flat.Height()); ++y) {
                for (int x = left; x < std::min(left + kSide, flat.Width()); ++x) {
                    ink = ink || flat.Span().Row(y)[x] != background;
                }
            }
            tiles += ink ? 1U : 0U;
        }
    }
    return tiles;
}

class TiledImageTest : public testing::TestWithParam<Case> {};

TEST_P(TiledImageTest, ReadsAsThePlainImageAndStoresOnlyInk) {
    const Case& c = GetParam();
    const std::uint32_t background = c.Background;
    TiledImage tiled(background);
    PixelImage flat;
    for (const Step& step : c.Steps) {
        Apply(step, tiled, flat, background);
    }
    ASSERT_EQ(tiled.Width(), flat.Width());
    ASSERT_EQ(tiled.Height(), flat.Height());
    PixelImage read;
    read.Resize({flat.Width(), flat.Height()}, ~background);
    tiled.CopyInto(read.Span(), 0, 0, read.Span().Bounds());
    for (int y = 0; y < flat.Height(); ++y) {
        ASSERT_TRUE(
            std::equal(read.Span().Row(y), read.Span().Row(y) + flat.Width(), flat.Span().Row(y)))
            << "row " << y;
    }
    for (int y = 0; y < flat.Height(); y += 7) {
        for (int x = 0; x < flat.Width(); x += 5) {
            ASSERT_EQ(Inspection::At(tiled, x, y), flat.Span().Row(y)[x]) << x << ", " << y;
        }
    }
    EXPECT_EQ(
        CopiedOut([&](const PixelSpan& to, int x, int y, Rect r) { tiled.CopyInto(to, x, y, r); },
                  flat.Width(), flat.Height()),
        CopiedOut([&](const PixelSpan& to, int x, int y, Rect r) { to.Copy(flat.Span(), x, y, r); },
                  flat.Width(), flat.Height()));
    EXPECT_EQ(Inspection::StoredTiles(tiled), TilesWithInk(flat, background));
    EXPECT_EQ(Inspection::PooledTiles(tiled), c.Pooled);
}

// Places and sizes in tiles.
constexpr int kSide = TiledImage::kTileSide;
constexpr Size kImage{3 * kSide + kSide / 2, 2 * kSide + kSide / 3};  // edge tiles cut
constexpr Circle kInOneTile{kSide / 8, kSide / 8, kSide * 5 / 8};
constexpr Circle kAcrossFourTiles{kSide * 5 / 8, kSide * 5 / 8, kSide * 3 / 4};
// Crosses the one across four tiles, and reaches the next column of tiles.
constexpr Circle kCrossing{kSide * 5 / 4, kSide / 2, kSide * 7 / 8};
constexpr Circle kInAnotherTile{2 * kSide + kSide / 8, kSide + kSide / 8, kSide / 2};

// Twenty circles, each in a tile of its own, all drawn, then all erased.
std::vector<Step> ManyDrawnAndErased() {
    std::vector<Step> steps{Size{10 * kSide, 2 * kSide}};
    for (int i = 0; i < 40; ++i) {
        const Circle shape{(i % 10) * kSide + kSide / 16, (i / 10 % 2) * kSide + kSide / 16,
                           kSide * 3 / 4};
        if (i < 20) {
            steps.emplace_back(Draw{shape});
        } else {
            steps.emplace_back(Erase{shape});
        }
    }
    return steps;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TiledImageTest,
    testing::Values(
        Case{"NothingDrawnReadsAsBackground", {Size{2 * kSide + 2, kSide + 6}}, 0, kGrey},
        Case{"DrawMakesTheTileItTouches", {kImage, Draw{kInOneTile}}, 0},
        Case{"EraseGivesTheTileBack", {kImage, Draw{kInOneTile}, Erase{kInOneTile}}, 1},
        Case{"EraseWhereNothingIsMakesNoTile", {kImage, Erase{kInOneTile}}, 0},
        Case{"DrawAcrossTileEdges", {kImage, Draw{kAcrossFourTiles}}, 0},
        Case{"EraseAcrossTileEdges", {kImage, Draw{kAcrossFourTiles}, Erase{kAcrossFourTiles}}, 4},
        Case{"TileFromThePoolIsReused",
             {kImage, Draw{kInOneTile}, Erase{kInOneTile}, Draw{kInAnotherTile}},
             0},
        // The first erase also clears the second circle where they cross,
        // as on any picture; the second erase clears the rest.
        Case{"CrossingCirclesErased",
             {kImage, Draw{kAcrossFourTiles}, Draw{kCrossing}, Erase{kAcrossFourTiles},
              Erase{kCrossing}},
             6},
        Case{"CrossingCirclesHalfErased",
             {kImage, Draw{kAcrossFourTiles}, Draw{kCrossing}, Erase{kAcrossFourTiles}},
             2},
        Case{"AnotherColourOverInk", {kImage, Draw{kInOneTile}, Draw{kInOneTile, kGrey}}, 0},
        Case{"CirclesCutByTheEdges",
             {Size{2 * kSide + kSide / 3, kSide + kSide / 2}, Draw{{-kSide / 3, -kSide / 3, kSide}},
              Draw{{2 * kSide, kSide + kSide / 8, kSide}},
              Draw{{-kSide / 2, kSide * 3 / 4, kSide * 3 / 2}}},
             0},
        Case{"CirclesCutByTheEdgesErased",
             {Size{2 * kSide + kSide / 3, kSide + kSide / 2}, Draw{{-kSide / 3, -kSide / 3, kSide}},
              Draw{{2 * kSide, kSide + kSide / 8, kSide}}, Erase{{-kSide / 3, -kSide / 3, kSide}},
              Erase{{2 * kSide, kSide + kSide / 8, kSide}}},
             2},
        Case{"ResizeSmallerDropsTilesOutside",
             {Size{5 * kSide, 5 * kSide}, Draw{{3 * kSide + kSide / 8, 3 * kSide, kSide * 3 / 4}},
              Draw{kInOneTile}, Size{kSide * 3 / 2, kSide * 3 / 2}},
             0},
        // The circle's part beyond the cut goes for good.
        Case{"ResizeAcrossATileThenBack",
             {Size{3 * kSide, kSide * 3 / 2}, Draw{{kSide / 2, kSide / 8, kSide * 5 / 8}},
              Size{kSide - kSide / 16, kSide * 3 / 2}, Size{3 * kSide, kSide * 3 / 2}},
             0},
        Case{"ResizeLeavesATileWithNothingInside",
             {Size{3 * kSide, kSide * 3 / 2}, Draw{{kSide + kSide / 8, kSide / 8, kSide / 2}},
              Size{kSide + kSide / 16, kSide * 3 / 2}},
             1},
        Case{"ResizeLargerKeepsContent",
             {Size{kSide * 3 / 2, kSide * 3 / 2}, Draw{kAcrossFourTiles}, Size{5 * kSide, 4 * kSide}},
             0},
        Case{"ResizeToNothingAndBack", {kImage, Draw{kAcrossFourTiles}, Size{0, 0}, kImage}, 0},
        Case{"ManyErasedPoolEveryTile", ManyDrawnAndErased(), 20},
        Case{"ShrinkTrimsThePool",
             [] {
                 std::vector<Step> steps = ManyDrawnAndErased();
                 steps.emplace_back(Size{2 * kSide, kSide});
                 return steps;
             }(),
             2}),
    [](const testing::TestParamInfo<Case>& p) { return p.param.Name; });

}  // namespace
