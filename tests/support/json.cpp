// Reading JSON text by recursive descent.
#include "tests/support/json.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

namespace testsupport {

// Works through the text with one cursor, at_, shared by its methods: each starts reading there
// and leaves it just past what it took. The text is only viewed, so it must outlive the parser.
// Failure is a throw from any depth, after which the parser is not used again.
class JsonParser {
  public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    // White space may follow the value, but nothing else: "1 2" reads 1, skips the space and fails
    // at offset 2.
    Json Document() {
        Json value = Value();
        SkipSpace();
        if (at_ != text_.size()) {
            Fail("text after the value");
        }
        return value;
    }

  private:
    // Deep enough for any window tree; a bound, so that hostile text cannot
    // overflow the stack.
    static constexpr int kMostDepth = 256;

    [[noreturn]] void Fail(const std::string& why) const {
        throw std::runtime_error("not JSON at offset " + std::to_string(at_) + ": " + why);
    }

    void SkipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    // Skips white space even when it then returns false, so it suits the places between tokens and
    // is not used inside a string.
    bool Take(char c) {
        SkipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    void Expect(char c) {
        if (!Take(c)) {
            Fail(std::string("expected '") + c + "'");
        }
    }

    // Skips no white space itself, which CodePoint relies on. Near the end substr gives a shorter
    // piece, so "tru" simply does not match "true".
    bool TakeWord(std::string_view word) {
        if (text_.substr(at_, word.size()) == word) {
            at_ += word.size();
            return true;
        }
        return false;
    }

    Json Value() {
        // Counts the values now open, so 256 levels are read and the 257th call fails before it
        // recurses further. The matching decrement is missed on a throw, which does no harm as
        // parsing ends there.
        if (++depth_ > kMostDepth) {
            Fail("nested too deeply");
        }
        SkipSpace();
        Json value;
        if (at_ == text_.size()) {
            Fail("the text ends");
        } else if (text_[at_] == '{') {
            value = Object();
        } else if (text_[at_] == '[') {
            value = Array();
        } else if (text_[at_] == '"') {
            value = Json(String());
        } else if (TakeWord("true")) {
            value = Json(true);
        } else if (TakeWord("false")) {
            value = Json(false);
        } else if (TakeWord("null")) {
            // A JSON null is the default Json, the same value operator[] gives for a missing
            // member, so callers cannot tell the two apart with IsNull().
            value = Json();
        } else {
            // Whatever begins no other kind is tried as a number, so a misspelt word such as "tru"
            // is reported from there as "not a value".
            value = Json(Number());
        }
        --depth_;
        return value;
    }

    // Members are kept in the order of the text, repeated names included. After a comma the loop
    // demands another member, so a trailing comma fails in String().
    Json Object() {
        Expect('{');
        Json::Members members;
        if (!Take('}')) {
            do {
                // String() expects the quote right at the cursor, unlike Value() and Take(), which
                // skip white space themselves.
                SkipSpace();
                std::string name = String();
                Expect(':');
                members.emplace_back(std::move(name), Value());
            } while (Take(','));
            Expect('}');
        }
        return Json(std::move(members));
    }

    // An empty array is settled before the loop. Within it a comma must be followed by a value: in
    // "[1,]" the bracket after the comma reaches Number() and fails.
    Json Array() {
        Expect('[');
        std::vector<Json> items;
        if (!Take(']')) {
            do {
                items.push_back(Value());
            } while (Take(','));
            Expect(']');
        }
        return Json(std::move(items));
    }

    double Number() {
        double value = 0;
        const char* const first = text_.data() + at_;
        // from_chars ignores the locale, so the point stays the decimal sign even where the tests
        // run under a decimal-comma locale. A number too large for a double, such as 1e999, comes
        // back as an error and is refused.
        const auto [end, error] = std::from_chars(first, text_.data() + text_.size(), value);
        if (error != std::errc() || end == first) {
            Fail("not a value");
        }
        at_ += static_cast<std::size_t>(end - first);
        return value;
    }

    std::uint32_t Hex4() {
        std::uint32_t value = 0;
        const char* const first = text_.data() + at_;
        const auto [end, error] = std::from_chars(first, first + 4, value, 16);
        if (at_ + 4 > text_.size() || error != std::errc() || end != first + 4) {
            Fail("a \\u escape needs four hex digits");
        }
        at_ += 4;
        return value;
    }

    // Writes one to four bytes by the size of the code point: the lead byte holds the top bits,
    // each later byte six more. For 0x20AC the three-byte branch gives 0xE0|2, 0x80|0x02 and
    // 0x80|0x2C, that is E2 82 AC.
    void AppendUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // A code point from a \u escape, joining a surrogate pair.
    std::uint32_t CodePoint() {
        const std::uint32_t first = Hex4();
        if (first < 0xD800 || first > 0xDBFF) {
            return first;
        }
        if (!TakeWord("\\u")) {
            Fail("a lone surrogate");
        }
        const std::uint32_t second = Hex4();
        if (second < 0xDC00 || second > 0xDFFF) {
            Fail("a lone surrogate");
        }
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    std::string String() {
        if (at_ == text_.size() || text_[at_] != '"') {
            Fail("expected a string");
        }
        ++at_;
        std::string out;
        while (true) {
            if (at_ == text_.size()) {
                Fail("the string does not end");
            }
            // The cursor moves on before the character is judged, so an error names the offset
            // after it: "\q" is refused at offset 3.
            const char c = text_[at_++];
            if (c == '"') {
                return out;
            }
            // Bytes are copied as they stand. No byte of a multi-byte UTF-8 character equals a
            // quote or a backslash, so such text needs no decoding here.
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ == text_.size()) {
                Fail("the string does not end");
            }
            switch (const char escaped = text_[at_++]) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u':
                    AppendUtf8(out, CodePoint());
                    break;
                case '"':
                case '\\':
                case '/':
                    out += escaped;
                    break;
                default:
                    Fail(std::string("an unknown escape \\") + escaped);
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

Json Json::Parse(std::string_view text) { return JsonParser(text).Document(); }

// Returns a reference into this value, or to a shared static null, so lookups can be chained
// through missing members without a check. The search is linear and the first of repeated names
// wins. The reference must not outlive the Json it came from.
const Json& Json::operator[](std::string_view name) const {
    static const Json null;
    if (const auto* members = std::get_if<Members>(&value_)) {
        for (const auto& [key, value] : *members) {
            if (key == name) {
                return value;
            }
        }
    }
    return null;
}

// As with operator[], the result refers to this value's own elements or to a shared empty vector,
// so a loop over a missing array does nothing.
const std::vector<Json>& Json::Items() const {
    static const std::vector<Json> none;
    const auto* items = std::get_if<std::vector<Json>>(&value_);
    return items != nullptr ? *items : none;
}

bool Json::Bool() const {
    const auto* value = std::get_if<bool>(&value_);
    return value != nullptr && *value;
}

double Json::Number() const {
    const auto* value = std::get_if<double>(&value_);
    return value != nullptr ? *value : 0;
}

const std::string& Json::String() const {
    static const std::string empty;
    const auto* value = std::get_if<std::string>(&value_);
    return value != nullptr ? *value : empty;
}

}  // namespace testsupport
