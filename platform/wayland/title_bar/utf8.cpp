// UTF-8 decoding by the well-formed byte sequences of the Unicode standard
// (its table 3-7), each ill-formed maximal part replaced by U+FFFD.
#include "platform/wayland/title_bar/utf8.h"

#include <cstdint>

#include "platform/shown_caption.h"

namespace platform::wayland {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool Continues(std::uint8_t byte) { return (byte & 0xC0U) == 0x80U; }

struct Lead {
    int Length;              // bytes of the sequence, 0 for no lead byte
    std::uint8_t Low, High;  // the range of the second byte
    char32_t Bits;           // what the lead byte adds to the code point
};

Lead Classify(std::uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) {
        return {2, 0x80, 0xBF, b & 0x1FU};
    }
    if (b >= 0xE0 && b <= 0xEF) {
        // No overlong forms after E0, no surrogates after ED.
        return {3, b == 0xE0 ? std::uint8_t{0xA0} : std::uint8_t{0x80},
                b == 0xED ? std::uint8_t{0x9F} : std::uint8_t{0xBF}, b & 0x0FU};
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // No overlong forms after F0, nothing beyond U+10FFFF after F4.
        return {4, b == 0xF0 ? std::uint8_t{0x90} : std::uint8_t{0x80},
                b == 0xF4 ? std::uint8_t{0x8F} : std::uint8_t{0xBF}, b & 0x07U};
    }
    return {0, 0, 0, 0};
}

}  // namespace

void CodePoints::Assign(std::string_view utf8) {
    utf8 = CutAtCharacter(utf8, points_.size());
    count_ = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        ++i;
        if (b < 0x80) {
            points_[count_++] = b;
            continue;
        }
        const Lead lead = Classify(b);
        char32_t point = lead.Bits;
        int taken = 1;
        for (; taken < lead.Length && i < utf8.size(); ++taken, ++i) {
            const auto next = static_cast<std::uint8_t>(utf8[i]);
            const bool fits = taken == 1 ? next >= lead.Low && next <= lead.High : Continues(next);
            if (!fits) {
                break;
            }
            point = point << 6 | (next & 0x3FU);
        }
        points_[count_++] = taken == lead.Length ? point : kReplacement;
    }
}

}  // namespace platform::wayland
