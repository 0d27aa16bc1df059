// Reading an Xcursor file: a header ("Xcur", its own length, a version, the
// number of entries), a table of entries (type, subtype, position), and
// chunks at those positions. An image chunk's subtype is its nominal size;
// its 36 bytes of header (length, type, subtype, version, width, height,
// hotspot x and y, delay) are followed by width x height pixels. All numbers
// are 32-bit little-endian. Every offset is checked against the bytes in 64
// bits before it is read, and nothing is allocated before the size it comes
// from has been bounded and found within the bytes.
#include "platform/wayland/images/cursor_file.h"

#include <cstddef>
#include <cstdlib>

namespace platform::wayland {
namespace {

constexpr std::uint32_t kMagic = 0x72756358;  // "Xcur", read little-endian
constexpr std::uint32_t kImageType = 0xfffd0002;
constexpr std::uint64_t kFileHeaderBytes = 16;  // magic, header length, version, entries
constexpr std::uint64_t kEntryBytes = 12;       // type, subtype, position
constexpr std::uint64_t kImageHeaderBytes = 36;
// libwayland-cursor's own bound on the entries; any real file has a few dozen.
constexpr std::uint64_t kMaxEntries = 0x10000;

// The bytes, read as 32-bit little-endian words at offsets checked here.
class Words {
  public:
    explicit Words(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Whether count words from offset lie within the bytes.
    bool Within(std::uint64_t offset, std::uint64_t count) const {
        return offset <= bytes_.size() && count <= (bytes_.size() - offset) / 4;
    }
    // Nothing beyond the bytes.
    std::optional<std::uint32_t> At(std::uint64_t offset) const {
        if (!Within(offset, 1)) {
            return std::nullopt;
        }
        const std::uint8_t* p = bytes_.data() + offset;
        return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8U | std::uint32_t{p[2]} << 16U |
               std::uint32_t{p[3]} << 24U;
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

struct Entry {
    std::uint32_t Type, Subtype, Position;
};

// The table of entries, where it lies whole within the bytes.
struct Table {
    std::uint64_t Offset;
    std::uint64_t Count;

    Entry At(const Words& words, std::uint64_t i) const {
        const std::uint64_t at = Offset + i * kEntryBytes;
        return {*words.At(at), *words.At(at + 4), *words.At(at + 8)};
    }
};

std::optional<Table> TableOf(const Words& words) {
    const auto magic = words.At(0);
    const auto headerBytes = words.At(4);
    const auto count = words.At(12);
    if (!magic || *magic != kMagic || !headerBytes || *headerBytes < kFileHeaderBytes || !count ||
        *count > kMaxEntries || !words.Within(*headerBytes, *count * (kEntryBytes / 4))) {
        return std::nullopt;
    }
    return Table{*headerBytes, *count};
}

std::uint32_t Distance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

// The first image entry of the nominal size nearest the one wanted: the
// size found first, then its first entry, as the library does (an entry of
// size 0 never stays the nearest, and a file of those alone has none).
std::optional<Entry> Nearest(const Words& words, const Table& table, std::uint32_t size) {
    std::optional<std::uint32_t> best;
    for (std::uint64_t i = 0; i < table.Count; ++i) {
        const Entry entry = table.At(words, i);
        if (entry.Type == kImageType &&
            (!best || *best == 0 || Distance(entry.Subtype, size) < Distance(*best, size))) {
            best = entry.Subtype;
        }
    }
    for (std::uint64_t i = 0; best && *best != 0 && i < table.Count; ++i) {
        const Entry entry = table.At(words, i);
        if (entry.Type == kImageType && entry.Subtype == *best) {
            return entry;
        }
    }
    return std::nullopt;
}

// The image chunk the entry points to, where its header agrees with the
// entry and its pixels lie within the bytes and the bounds.
std::optional<CursorImage> ImageAt(const Words& words, const Entry& entry) {
    const std::uint64_t at = entry.Position;
    if (!words.Within(at, kImageHeaderBytes / 4)) {
        return std::nullopt;
    }
    const std::uint32_t headerBytes = *words.At(at);
    const std::uint32_t width = *words.At(at + 16);
    const std::uint32_t height = *words.At(at + 20);
    const std::uint32_t hotX = *words.At(at + 24);
    const std::uint32_t hotY = *words.At(at + 28);
    if (headerBytes < kImageHeaderBytes || *words.At(at + 4) != entry.Type ||
        *words.At(at + 8) != entry.Subtype || width == 0 || height == 0 || width > kMaxCursorSide ||
        height > kMaxCursorSide || hotX > width || hotY > height) {
        return std::nullopt;
    }
    // The pixels follow the fixed fields, whatever the length says, as the
    // library reads them.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    const std::uint64_t from = at + kImageHeaderBytes;
    if (!words.Within(from, pixels)) {
        return std::nullopt;
    }
    CursorImage image{static_cast<int>(width),
                      static_cast<int>(height),
                      static_cast<int>(hotX),
                      static_cast<int>(hotY),
                      {}};
    image.Pixels.reserve(static_cast<std::size_t>(pixels));
    for (std::uint64_t i = 0; i < pixels; ++i) {
        image.Pixels.push_back(*words.At(from + i * 4));
    }
    return image;
}

}  // namespace

std::optional<CursorImage> ReadCursorImage(std::span<const std::uint8_t> bytes,
                                           std::uint32_t size) {
    const Words words(bytes);
    const std::optional<Table> table = TableOf(words);
    if (!table) {
        return std::nullopt;
    }
    const std::optional<Entry> nearest = Nearest(words, *table, size);
    return nearest ? ImageAt(words, *nearest) : std::nullopt;
}

}  // namespace platform::wayland
