// Reading a cursor's image from an Xcursor file made here: the image of the
// nominal size nearest the one wanted, its first frame, its pixels and
// hotspot as written; and files broken in each way a hostile theme could
// break them, which give nothing (run under the sanitizers, they also show
// that nothing is read out of bounds).
#include "platform/wayland/images/cursor_file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::wayland::CursorImage;
using platform::wayland::ReadCursorImage;

constexpr std::uint32_t kImageType = 0xfffd0002;
constexpr std::uint32_t kCommentType = 0xfffe0001;

// One image chunk: its nominal size, pixels and hotspot; pixel (x, y) is
// First + y * Width + x, so that order and origin show.
struct Frame {
    std::uint32_t Nominal, Width, Height, HotX, HotY, First;
};

// A file as written, with where its parts are, for the cases that break them.
struct File {
    std::vector<std::uint8_t> Bytes;
    std::size_t Table = 0;            // the first entry
    std::vector<std::size_t> Chunks;  // each frame's chunk

    void Put(std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            Bytes.at(at + static_cast<std::size_t>(i)) =
                static_cast<std::uint8_t>(value >> (8U * static_cast<unsigned>(i)));
        }
    }
    void Append(std::uint32_t value) {
        Bytes.resize(Bytes.size() + 4);
        Put(Bytes.size() - 4, value);
    }
    // The entry of frame i: a comment entry, where there is one, comes first.
    std::size_t Entry(std::size_t i, bool comment) const {
        return Table + 12 * (i + (comment ? 1 : 0));
    }
};

File Make(const std::vector<Frame>& frames, std::uint32_t headerBytes = 16, bool comment = false) {
    File file;
    const auto entries = static_cast<std::uint32_t>(frames.size() + (comment ? 1 : 0));
    file.Append(0x72756358);  // "Xcur"
    file.Append(headerBytes);
    file.Append(0x10000);  // version
    file.Append(entries);
    file.Bytes.resize(headerBytes);
    file.Table = file.Bytes.size();
    file.Bytes.resize(file.Table + std::size_t{12} * entries);
    if (comment) {
        // A comment chunk: header, type, subtype, version, length, text.
        file.Put(file.Table, kCommentType);
        file.Put(file.Table + 4, 1);
        file.Put(file.Table + 8, static_cast<std::uint32_t>(file.Bytes.size()));
        for (const std::uint32_t word : {20U, kCommentType, 1U, 1U, 4U, 0x74786574U}) {
            file.Append(word);
        }
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        const std::size_t entry = file.Entry(i, comment);
        file.Chunks.push_back(file.Bytes.size());
        file.Put(entry, kImageType);
        file.Put(entry + 4, f.Nominal);
        file.Put(entry + 8, static_cast<std::uint32_t>(file.Bytes.size()));
        for (const std::uint32_t word :
             {36U, kImageType, f.Nominal, 1U, f.Width, f.Height, f.HotX, f.HotY, 50U}) {
            file.Append(word);
        }
        for (std::uint32_t p = 0; p < f.Width * f.Height; ++p) {
            file.Append(f.First + p);
        }
    }
    return file;
}

CursorImage Expected(const Frame& f) {
    CursorImage image{static_cast<int>(f.Width),
                      static_cast<int>(f.Height),
                      static_cast<int>(f.HotX),
                      static_cast<int>(f.HotY),
                      {}};
    for (std::uint32_t p = 0; p < f.Width * f.Height; ++p) {
        image.Pixels.push_back(f.First + p);
    }
    return image;
}

// Sizes as a theme has them, each drawn a little differently (not square,
// hotspot off the corner), one of them animated.
const Frame k24{24, 24, 20, 3, 2, 0xff000000};
const Frame k24Second{24, 24, 20, 4, 4, 0xee000000};
const Frame k32{32, 32, 28, 4, 3, 0xdd000000};
const Frame k48{48, 48, 40, 6, 5, 0xcc000000};

struct NearestCase {
    const char* Name;
    std::vector<Frame> Frames;
    std::uint32_t Size;
    Frame Chosen;
    std::uint32_t HeaderBytes = 16;
    bool Comment = false;
};

void PrintTo(const NearestCase& c, std::ostream* out) { *out << c.Name; }

std::vector<NearestCase> NearestCases() {
    return {
        {"Exact", {k24, k32, k48}, 32, k32},
        {"Between", {k24, k32, k48}, 36, k32},
        {"TieGoesToTheFirstListed", {k24, k48, k32}, 40, k48},
        {"AboveAll", {k24, k32, k48}, 72, k48},
        {"BelowAll", {k32, k48, k24}, 1, k24},
        {"AnimationsFirstFrame", {k24, k24Second, k32}, 24, k24},
        {"FirstFrameOfTheSizeWhereverListed", {k24Second, k32, k24}, 20, k24Second},
        {"CommentsPassedBy", {k24, k32}, 24, k24, 16, true},
        {"LongerHeaderSkipped", {k24, k32}, 32, k32, 28},
    };
}

class CursorFileNearestTest : public testing::TestWithParam<NearestCase> {};

TEST_P(CursorFileNearestTest, ReadsTheImageOfTheNearestSize) {
    const NearestCase& c = GetParam();
    const File file = Make(c.Frames, c.HeaderBytes, c.Comment);
    EXPECT_EQ(ReadCursorImage(file.Bytes, c.Size), Expected(c.Chosen));
}

INSTANTIATE_TEST_SUITE_P(Sizes, CursorFileNearestTest, testing::ValuesIn(NearestCases()),
                         [](const testing::TestParamInfo<NearestCase>& p) {
                             return std::string(p.param.Name);
                         });

// Each case breaks a good file of two sizes (24 and 32, 24 wanted) one way.
struct HostileCase {
    const char* Name;
    std::function<void(File&)> Break;
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.Name; }

// The fields of frame 0's entry and chunk.
constexpr std::size_t kPosition = 8;
constexpr std::size_t kChunkHeader = 0, kChunkType = 4, kChunkSize = 8, kWidth = 16, kHeight = 20,
                      kHotX = 24, kHotY = 28;

std::vector<HostileCase> HostileCases() {
    const auto chunk = [](std::size_t field, std::uint32_t value) {
        return [=](File& f) { f.Put(f.Chunks[0] + field, value); };
    };
    const auto truncated = [](std::size_t bytes) {
        return [=](File& f) { f.Bytes.resize(bytes); };
    };
    return {
        {"Empty", truncated(0)},
        {"CutInTheHeader", truncated(10)},
        {"CutInTheTable", [](File& f) { f.Bytes.resize(f.Table + 18); }},
        {"CutInTheImageHeader", [](File& f) { f.Bytes.resize(f.Chunks[0] + 20); }},
        {"CutInThePixels", [](File& f) { f.Bytes.resize(f.Chunks[1] - 4); }},
        {"NotXcursor", [](File& f) { f.Put(0, 0x72756359); }},
        {"HeaderShorterThanItsFields", [](File& f) { f.Put(4, 8); }},
        {"HeaderBeyondTheFile", [](File& f) { f.Put(4, 0xfffffff0); }},
        {"AbsurdlyManyEntries", [](File& f) { f.Put(12, 0xffffffff); }},
        {"TableBeyondTheFile", [](File& f) { f.Put(12, 100000); }},
        {"PositionBeyondTheFile",
         [](File& f) {
             f.Put(f.Entry(0, false) + kPosition, static_cast<std::uint32_t>(f.Bytes.size()));
         }},
        {"PositionOverflowing", [](File& f) { f.Put(f.Entry(0, false) + kPosition, 0xfffffffc); }},
        {"PositionAtTheEndLessAWord",
         [](File& f) {
             f.Put(f.Entry(0, false) + kPosition, static_cast<std::uint32_t>(f.Bytes.size() - 4));
         }},
        {"ChunkHeaderShorterThanItsFields", chunk(kChunkHeader, 16)},
        {"ChunkOfAnotherType", chunk(kChunkType, kCommentType)},
        {"ChunkOfAnotherSize", chunk(kChunkSize, 32)},
        {"NoWidth", chunk(kWidth, 0)},
        {"NoHeight", chunk(kHeight, 0)},
        {"TooWide", chunk(kWidth, 1025)},
        {"TooTall", chunk(kHeight, 1025)},
        {"SidesOverflowing",
         [](File& f) {
             f.Put(f.Chunks[0] + kWidth, 0x10000);
             f.Put(f.Chunks[0] + kHeight, 0x10000);
         }},
        {"LargerThanItsPixels", chunk(kHeight, 1000)},
        {"HotspotRightOfTheImage", chunk(kHotX, 25)},
        {"HotspotBelowTheImage", chunk(kHotY, 21)},
        {"NoImageEntries",
         [](File& f) {
             f.Put(f.Entry(0, false), kCommentType);
             f.Put(f.Entry(1, false), kCommentType);
         }},
        {"NoEntries", [](File& f) { f.Put(12, 0); }},
        {"EveryImageOfSizeZero",
         [](File& f) {
             for (std::size_t i = 0; i < f.Chunks.size(); ++i) {
                 f.Put(f.Entry(i, false) + 4, 0);
                 f.Put(f.Chunks[i] + kChunkSize, 0);
             }
         }},
    };
}

class CursorFileHostileTest : public testing::TestWithParam<HostileCase> {};

TEST_P(CursorFileHostileTest, GivesNothing) {
    File file = Make({{24, 24, 20, 3, 2, 0xff000000}, {32, 32, 28, 4, 3, 0xdd000000}});
    ASSERT_TRUE(ReadCursorImage(file.Bytes, 24)) << "the file before it is broken";
    GetParam().Break(file);
    EXPECT_EQ(ReadCursorImage(file.Bytes, 24), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Files, CursorFileHostileTest, testing::ValuesIn(HostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& p) {
                             return std::string(p.param.Name);
                         });

// Every cut of a good file gives the image once its chunk is whole, nothing
// before; a word anywhere made huge gives nothing or an image within the
// bounds. The sanitizers watch every read.
TEST(CursorFile, AnyCutOrHugeWordReadsWithinTheBytes) {
    const File good = Make({k24, k32});
    const std::size_t chunkEnd = good.Chunks[0] + 36 + std::size_t{k24.Width} * k24.Height * 4;
    for (std::size_t length = 0; length < good.Bytes.size(); ++length) {
        const std::optional<CursorImage> image =
            ReadCursorImage(std::span(good.Bytes.data(), length), 24);
        EXPECT_EQ(image, length >= chunkEnd ? std::optional(Expected(k24)) : std::nullopt)
            << "cut at " << length;
    }
    for (std::size_t at = 0; at < good.Bytes.size(); at += 4) {
        for (const std::uint32_t huge : {0xffffffffU, 0x80000000U, 0x7ffffffcU}) {
            File bad = good;
            bad.Put(at, huge);
            const std::optional<CursorImage> image = ReadCursorImage(bad.Bytes, 24);
            if (image) {
                EXPECT_TRUE(image->Width <= 1024 && image->Height <= 1024) << "word at " << at;
                EXPECT_EQ(image->Pixels.size(), static_cast<std::size_t>(image->Width) *
                                                    static_cast<std::size_t>(image->Height))
                    << "word at " << at;
                EXPECT_TRUE(image->HotspotX <= image->Width && image->HotspotY <= image->Height)
                    << "word at " << at;
            }
        }
    }
}

// The hotspot may lie on the image's far edge, as the library allows.
TEST(CursorFile, TakesAHotspotOnTheFarEdge) {
    const Frame edge{24, 24, 20, 24, 20, 0xff000000};
    EXPECT_EQ(ReadCursorImage(Make({edge}).Bytes, 24), Expected(edge));
}

}  // namespace
