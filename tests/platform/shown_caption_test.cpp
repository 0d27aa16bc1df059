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
    const Case cases[] = {
        {"the first text, even empty", {""}, {true}},
        {"the same text again", {"fps:100.0", "fps:100.0", "fps:100.0"}, {true, false, false}},
        {"back to an earlier text", {"fps:99.9", "fps:100.0", "fps:99.9"}, {true, true, true}},
        {"a prefix, then the whole again", {"fps:99.9", "fps:99.", "fps:99.9"}, {true, true, true}},
        {"empty after text", {"fps:1.0", "", ""}, {true, true, false}},
        {"long text", {longText, longText, longText + "x"}, {true, false, true}},
    };
    for (const Case& c : cases) {
        platform::ShownCaption shown;
        std::vector<bool> sent;
        for (const std::string& text : c.texts) {
            sent.push_back(shown.Change(text));
        }
        EXPECT_EQ(sent, c.sent) << c.what;
    }
}

}  // namespace
