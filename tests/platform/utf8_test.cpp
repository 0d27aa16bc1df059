// UTF-8 as the caption is read: decoded, and cut at a character first as
// the window cuts a caption for the Wayland title bar.
#include "platform/utf8.h"

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr std::size_t kBarBytes = 255;  // what the title bar keeps of a caption

TEST(CodePoints, DecodesAndReplacesWhatIsIllFormed) {
    struct Case {
        const char* Name;
        std::string Bytes;
        std::u32string Expected;
    };
    const Case cases[] = {
        {"ASCII", "fps:100.0", U"fps:100.0"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         U"\u00E9\u20AC\U0001F600"},
        {"stray continuation", "a\x80z", U"a\uFFFDz"},
        {"overlong two bytes", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut short at the end", "\xE2\x82", U"\uFFFD"},
        {"cut short by ASCII", "\xE2\x82\x41", U"\uFFFDA"},
        {"longer than kept", std::string(300, 'a'), std::u32string(255, U'a')},
        {"cut before a character", std::string(254, 'a') + "\xC3\xA9", std::u32string(254, U'a')},
    };
    for (const Case& c : cases) {
        platform::CodePoints<kBarBytes> points;
        points.Decode(platform::CutAtCharacter(c.Bytes, kBarBytes));
        EXPECT_EQ(std::u32string(points.View().begin(), points.View().end()), c.Expected) << c.Name;
    }
}

// Text of more bytes than the buffer holds keeps as many code points.
TEST(CodePoints, KeepsWhatFitsOfLongerText) {
    platform::CodePoints<3> points;
    points.Decode("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(std::u32string(points.View().begin(), points.View().end()), U"\u00E9\u00E9\u00E9");
}

}  // namespace
