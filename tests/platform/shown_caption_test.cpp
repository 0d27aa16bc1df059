// Which captions a window system sends: only those that change the text the
// window shows.
#include "platform/shown_caption.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(ShownCaption, SendsOnlyTextThatChangesWhatIsShown) {
    const std::string longText(300, 'x');  // beyond the room kept at first
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        std::vector<bool> sent;
    };
    // An empty first text still counts as a change, so "nothing shown yet" differs from "empty
    // shown". In the last row the texts of 300 and 301 characters count as different, so the
    // default limit must lie above 300 bytes.
    const Case cases[] = {
        {"the first text, even empty", {""}, {true}},
        {"the same text again", {"fps:100.0", "fps:100.0", "fps:100.0"}, {true, false, false}},
        {"back to an earlier text", {"fps:99.9", "fps:100.0", "fps:99.9"}, {true, true, true}},
        {"a prefix, then the whole again", {"fps:99.9", "fps:99.", "fps:99.9"}, {true, true, true}},
        {"empty after text", {"fps:1.0", "", ""}, {true, true, false}},
        {"long text", {longText, longText, longText + "x"}, {true, false, true}},
    };
    for (const Case& c : cases) {
        // Each case needs a new object, since the first expected answer assumes that nothing was
        // shown before.
        platform::ShownCaption shown;
        std::vector<bool> sent;
        for (const std::string& text : c.texts) {
            sent.push_back(shown.Change(text));
        }
        EXPECT_EQ(sent, c.sent) << c.what;
    }
}

TEST(ShownCaption, CutsLongTextAtACharacter) {
    struct Case {
        const char* what;
        std::string text;
        std::string kept;
    };
    // The room is six bytes, not characters. With "abcde" and a two-byte character, byte six would
    // be half of it, so five bytes stay; with "abcd" and a three-byte one, the cut falls back to
    // four. A letter from a to f right after a \x escape would be read as part of it.
    const Case cases[] = {
        {"short enough", "fps:9", "fps:9"},
        {"exactly the room", "abcdef", "abcdef"},
        {"ASCII beyond the room", "abcdefgh", "abcdef"},
        {"a character across the cut", "abcde\xC3\xA9", "abcde"},
        {"a character ending at the cut", "abcd\xC3\xA9g", "abcd\xC3\xA9"},
        {"three bytes across the cut", "abcd\xE2\x82\xAC", "abcd"},
    };
    for (const Case& c : cases) {
        platform::ShownCaption shown(6);
        EXPECT_TRUE(shown.Change(c.text)) << c.what;
        EXPECT_EQ(shown.Text(), c.kept) << c.what;
        EXPECT_FALSE(shown.Change(c.kept)) << c.what << ": the cut text is what is shown";
    }
}

}  // namespace
