// UTF-8 as the program reads it, whatever the locale: the caption is UTF-8
// in every locale, and the C library's decoder would follow the locale's
// codeset. The one place that knows how characters are made of bytes: the
// caption's cut, its code points for the title bar and its Latin-1 for X.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// UTF-8 text cut to at most maxBytes, never inside a character: a
// continuation byte (10xxxxxx) does not start one.
std::string_view CutAtCharacter(std::string_view text, std::size_t maxBytes);

// The code point that starts at text[at] (at < text.size()); at moves past
// it. Read by the well-formed byte sequences of the Unicode standard (its
// table 3-7): each ill-formed maximal part (a stray byte, a sequence cut
// short, an overlong form, a surrogate, beyond U+10FFFF) is one
// kReplacementCharacter, as Unicode recommends, so that the rest still reads.
char32_t DecodeAt(std::string_view text, std::size_t& at);

// The code points of UTF-8 text in a buffer of fixed size. A byte gives at
// most one code point, so text of up to Capacity bytes always fits; of
// longer text, the first Capacity code points are kept.
template <std::size_t Capacity>
class CodePoints {
  public:
    void Decode(std::string_view utf8) {
        count_ = 0;
        for (std::size_t at = 0; at < utf8.size() && count_ < Capacity;) {
            points_[count_++] = DecodeAt(utf8, at);
        }
    }
    std::span<const char32_t> View() const { return {points_.data(), count_}; }

  private:
    std::array<char32_t, Capacity> points_{};
    std::size_t count_ = 0;
};

}  // namespace platform
