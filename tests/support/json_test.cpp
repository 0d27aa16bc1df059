// The tests' JSON reader on the kinds of text sway's tree holds, and on text
// that is not JSON.
#include "tests/support/json.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

using testsupport::Json;

TEST(JsonTest, ReadsNestedMembersAndItems) {
    // The two raw literals join into one text. It begins and ends with a space, so the skipping
    // before and after the outermost value is tried too.
    const Json tree =
        Json::Parse(R"( {"id": 1, "rect": {"x": -2, "width": 1280.5e0}, "nodes": [ {"pid": 7,)"
                    R"( "focused": true}, {"pid": null} ], "name": "fps:99.5"} )");
    EXPECT_EQ(tree["id"].Int(), 1);
    EXPECT_EQ(tree["rect"]["x"].Int(), -2);
    EXPECT_EQ(tree["rect"]["width"].Number(), 1280.5);
    ASSERT_EQ(tree["nodes"].Items().size(), 2U);
    EXPECT_EQ(tree["nodes"].Items()[0]["pid"].Int(), 7);
    EXPECT_TRUE(tree["nodes"].Items()[0]["focused"].Bool());
    EXPECT_TRUE(tree["nodes"].Items()[1]["pid"].IsNull());
    EXPECT_EQ(tree["name"].String(), "fps:99.5");
    // What is missing, or of another kind, reads as nothing.
    EXPECT_TRUE(tree["absent"]["deeper"].IsNull());
    EXPECT_TRUE(tree["name"].Items().empty());
    EXPECT_EQ(tree["rect"].String(), "");
}

// Text is a whole JSON string with its quotes; Decoded is the bytes it should give, compared up to
// the first NUL.
struct Escape {
    const char* Text;
    const char* Decoded;
};

class JsonStringTest : public testing::TestWithParam<Escape> {};

TEST_P(JsonStringTest, DecodesEscapes) {
    EXPECT_EQ(Json::Parse(GetParam().Text).String(), GetParam().Decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonStringTest,
    testing::Values(Escape{R"("plain")", "plain"}, Escape{R"("\"\\\/")", "\"\\/"},
                    Escape{R"("\n\t\r\b\f")", "\n\t\r\b\f"},
                    Escape{R"("\u0041\u00e9\u20ac")", "A\xC3\xA9\xE2\x82\xAC"},
                    Escape{R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a surrogate pair
                    Escape{"\"\xC3\xA9\"", "\xC3\xA9"}));             // UTF-8 as it stands

// The parameter is a std::string so that the long run of brackets can be built at run time.
class JsonErrorTest : public testing::TestWithParam<std::string> {};

TEST_P(JsonErrorTest, RefusesWhatIsNotJson) {
    // Stays empty when Parse accepts the text, so the check below fails for that as well as for a
    // wrong message.
    std::string message;
    try {
        Json::Parse(GetParam());
    } catch (const std::runtime_error& error) {
        message = error.what();
    }
    // With a start position of 0, rfind tries the prefix at the beginning of the message and
    // nowhere else.
    EXPECT_EQ(message.rfind("not JSON at offset ", 0), 0U) << "'" << message << "'";
}

INSTANTIATE_TEST_SUITE_P(Texts, JsonErrorTest,
                         testing::Values("", "{", "[1,]", "{\"a\" 1}", "\"open", "1 2", "tru",
                                         R"("\ud800")", R"("\u12")", R"("\q")",
                                         std::string(100000,
                                                     '[')));  // deep enough to overflow the stack

}  // namespace
