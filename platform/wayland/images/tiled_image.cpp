// Drawing circles into tiles, resizing the tiles and copying out of them.
#include "platform/wayland/images/tiled_image.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/wayland/images/raster.h"

namespace platform::wayland {
namespace {

constexpr int kTileMask = TiledImage::kTileSide - 1;

// Where a pixel of the image lies in its tile.
constexpr std::size_t InTile(int x, int y) {
    return static_cast<std::size_t>((y & kTileMask) << TiledImage::kTileShift | (x & kTileMask));
}

}  // namespace

TiledImage::Slot TiledImage::Take() {
    if (!pool_.empty()) {
        Slot tile = std::move(pool_.back());
        pool_.pop_back();
        return tile;
    }
    auto tile = std::make_unique_for_overwrite<Tile>();
    tile->Pixels.fill(background_);
    tile->Ink = 0;
    return tile;
}

// The pool has room for a tile of every place in the image, so that giving
// back never allocates.
void TiledImage::GiveBack(Slot& slot) { pool_.push_back(std::move(slot)); }

void TiledImage::GiveBackBlankTiles(Rect area) {
    area = area.Intersect(Bounds());
    if (area.Empty()) {
        return;
    }
    for (int row = area.Y >> kTileShift; row <= (area.Bottom() - 1) >> kTileShift; ++row) {
        for (int column = area.X >> kTileShift; column <= (area.Right() - 1) >> kTileShift;
             ++column) {
            Slot& slot = tiles_[Place(column, row, columns_)];
            if (slot && slot->Ink == 0) {
                GiveBack(slot);
            }
        }
    }
}

void TiledImage::DrawCircle(const Circle& c, std::uint32_t pixel) {
    const bool erasing = pixel == background_;
    TraceCircle(c.Diameter, [&](int dx, int dy) {
        const int x = c.Left + dx;
        const int y = c.Top + dy;
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            return;
        }
        Slot& slot = SlotAt(x, y);
        if (!slot) {
            if (erasing) {
                return;  // it is background already
            }
            slot = Take();
        }
        std::uint32_t& at = slot->Pixels[InTile(x, y)];
        if (at == pixel) {
            return;
        }
        slot->Ink += (pixel != background_ ? 1 : 0) - (at != background_ ? 1 : 0);
        at = pixel;
    });
    // Only the background takes ink away. The tiles it emptied are given
    // back after the trace: a call inside it keeps the loop from holding the
    // image's fields in registers, and costs a third more per circle.
    if (erasing) {
        GiveBackBlankTiles(c.Bounds());
    }
}

// Pixels of a tile that lie outside the image hold the background, so that
// they never count as ink and a tile that grows into the image is right.
void TiledImage::Resize(Size size) {
    const Size wanted{std::max(0, size.W), std::max(0, size.H)};
    if (wanted.W == width_ && wanted.H == height_) {
        return;
    }
    const Rect kept = Bounds().Intersect({0, 0, wanted.W, wanted.H});
    Regrid(wanted);
    const std::size_t stored = ClearOutside(kept);
    KeepPoolFor(stored);
}

void TiledImage::Regrid(Size size) {
    const int columns = TilesFor(size.W);
    const int rows = TilesFor(size.H);
    std::vector<Slot> tiles(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int row = 0; row < std::min(rows, rows_); ++row) {
        for (int column = 0; column < std::min(columns, columns_); ++column) {
            tiles[Place(column, row, columns)] = std::move(tiles_[Place(column, row, columns_)]);
        }
    }
    tiles_ = std::move(tiles);  // the tiles left outside go with the old places
    width_ = size.W;
    height_ = size.H;
    columns_ = columns;
    rows_ = rows;
}

// A kept tile that reaches past the kept part is cleared outside it and its
// ink counted again.
std::size_t TiledImage::ClearOutside(const Rect& kept) {
    std::size_t stored = 0;
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            Slot& slot = tiles_[Place(column, row, columns_)];
            if (!slot) {
                continue;
            }
            const Rect place{column << kTileShift, row << kTileShift, kTileSide, kTileSide};
            const Rect inside = place.Intersect(kept);
            if (inside != place) {
                ClearTileOutside(*slot, place, inside);
            }
            stored += slot->Ink > 0 ? 1U : 0U;
        }
    }
    return stored;
}

void TiledImage::ClearTileOutside(Tile& tile, const Rect& place, const Rect& inside) const {
    for (int y = place.Y; y < place.Bottom(); ++y) {
        for (int x = place.X; x < place.Right(); ++x) {
            if (!inside.Contains({x, y, 1, 1})) {
                tile.Pixels[InTile(x, y)] = background_;
            }
        }
    }
    tile.Ink = static_cast<int>(std::count_if(tile.Pixels.begin(), tile.Pixels.end(),
                                              [&](std::uint32_t p) { return p != background_; }));
}

// The pool keeps what the places without ink could use, in a vector with
// room for all of them, and takes the tiles without ink.
void TiledImage::KeepPoolFor(std::size_t stored) {
    std::vector<Slot> pool;
    pool.reserve(tiles_.size());
    const std::size_t keep = std::min(pool_.size(), tiles_.size() - stored);
    std::move(pool_.end() - static_cast<std::ptrdiff_t>(keep), pool_.end(),
              std::back_inserter(pool));
    pool_ = std::move(pool);
    for (Slot& slot : tiles_) {
        if (slot && slot->Ink == 0) {
            GiveBack(slot);
        }
    }
}

void TiledImage::CopyInto(const PixelSpan& target, int fromX, int fromY, Rect to) const {
    const int dx = to.X - fromX;
    const int dy = to.Y - fromY;
    const Rect clipped = CopiedPart(Bounds(), target.Bounds(), fromX, fromY, to);
    const Rect from{clipped.X - dx, clipped.Y - dy, clipped.W, clipped.H};
    for (int y = from.Y; y < from.Bottom(); ++y) {
        std::uint32_t* out = target.Row(y + dy) + (from.X + dx);
        int x = from.X;
        while (x < from.Right()) {
            // To the end of this tile's row, or of the rectangle.
            const int end = std::min(from.Right(), (x | kTileMask) + 1);
            const auto count = static_cast<std::size_t>(end - x);
            const Slot& slot = SlotAt(x, y);
            if (slot) {
                std::memcpy(out, &slot->Pixels[InTile(x, y)], count * sizeof(std::uint32_t));
            } else {
                std::fill_n(out, count, background_);
            }
            out += count;
            x = end;
        }
    }
}

std::uint32_t TiledImage::At(int x, int y) const {
    const Slot& slot = SlotAt(x, y);
    return slot ? slot->Pixels[InTile(x, y)] : background_;
}

std::size_t TiledImage::StoredTiles() const {
    return static_cast<std::size_t>(
        std::count_if(tiles_.begin(), tiles_.end(), [](const Slot& s) { return s != nullptr; }));
}

}  // namespace platform::wayland
