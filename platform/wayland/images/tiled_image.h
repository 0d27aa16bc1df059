// A surface's picture in the program's own memory, kept in square tiles of
// XRGB8888 pixels: a tile that holds only the background is not stored, so
// the picture costs memory in proportion to what is drawn on it, not to its
// size. Tiles that go back to the background (a circle erased by drawing it
// again in the background colour) return to a pool the image keeps, so that
// drawing allocates nothing once the pool has grown to what the drawings
// need at one time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/geometry.h"
#include "platform/wayland/images/pixel_span.h"

namespace testsupport {
struct Inspection;
}

namespace platform::wayland {

class TiledImage {
  public:
    static constexpr int kTileShift = 5;
    static constexpr int kTileSide = 1 << kTileShift;  // pixels: 4 KiB a tile
    static constexpr int kTilePixels = kTileSide * kTileSide;

    // Without a size; background is what it shows where nothing is drawn.
    explicit TiledImage(std::uint32_t background) : background_(background) {}
    TiledImage(const TiledImage&) = delete;
    TiledImage& operator=(const TiledImage&) = delete;
    ~TiledImage() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rect Bounds() const { return {0, 0, width_, height_}; }

    // A new size; what the image showed stays at the same coordinates, and
    // what is new holds the background. Tiles left outside go, and the pool
    // keeps no more tiles than the new size could use.
    void Resize(Size size);
    // Clipped to the image.
    void DrawCircle(const Circle& c, std::uint32_t pixel);
    // The pixels at (fromX, fromY) onwards into the rectangle to of target,
    // clipped to both (CopiedPart).
    void CopyInto(const PixelSpan& target, int fromX, int fromY, Rect to) const;

  private:
    friend struct testsupport::Inspection;

    std::uint32_t At(int x, int y) const;
    // Tiles that hold something other than the background, and tiles kept
    // for reuse.
    std::size_t StoredTiles() const;
    std::size_t PooledTiles() const { return pool_.size(); }

    struct Tile {
        std::array<std::uint32_t, kTilePixels> Pixels;
        int Ink;  // pixels that are not the background; all background at 0
    };
    using Slot = std::unique_ptr<Tile>;

    static int TilesFor(int pixels) { return (pixels + kTileSide - 1) >> kTileShift; }
    // Where a tile lies in a row-by-row list of tiles this many columns wide.
    static std::size_t Place(int column, int row, int columns) {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(column);
    }
    // The slot of the tile that holds a pixel.
    const Slot& SlotAt(int x, int y) const {
        return tiles_[Place(x >> kTileShift, y >> kTileShift, columns_)];
    }
    Slot& SlotAt(int x, int y) { return tiles_[Place(x >> kTileShift, y >> kTileShift, columns_)]; }
    // A tile all of the background, from the pool when it has one.
    Slot Take();
    void GiveBack(Slot& slot);
    void GiveBackBlankTiles(Rect area);
    // The steps of Resize: the places of the new size, the tiles cleared
    // beyond the kept part (the tiles with ink counted), and the pool for
    // what is left.
    void Regrid(Size size);
    std::size_t ClearOutside(const Rect& kept);
    void ClearTileOutside(Tile& tile, const Rect& place, const Rect& inside) const;
    void KeepPoolFor(std::size_t stored);

    int width_ = 0, height_ = 0;
    int columns_ = 0, rows_ = 0;
    const std::uint32_t background_;
    std::vector<Slot> tiles_;  // row by row; empty where all background
    std::vector<Slot> pool_;   // all background; room for one per tile of the image
};

}  // namespace platform::wayland
