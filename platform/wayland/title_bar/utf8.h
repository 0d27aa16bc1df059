// A caption's UTF-8 as Unicode code points, in a buffer of fixed size.
// Hand-written rather than from the C library, whose decoder follows the
// locale: the caption is UTF-8 whatever locale the program runs in.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/wayland/title_bar/decoration_settings.h"

namespace platform::wayland {

class CodePoints {
  public:
    // The code points of the text, cut to decoration::kMaxCaptionBytes bytes
    // at a character's start. Each ill-formed part (a stray byte, a sequence
    // cut short, an overlong form, a surrogate, beyond U+10FFFF) becomes one
    // U+FFFD, as Unicode recommends, so that the rest still shows.
    void Assign(std::string_view utf8);
    std::span<const char32_t> View() const { return {points_.data(), count_}; }

  private:
    std::array<char32_t, decoration::kMaxCaptionBytes> points_{};
    std::size_t count_ = 0;
};

}  // namespace platform::wayland
