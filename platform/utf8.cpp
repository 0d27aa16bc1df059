// UTF-8 cut at characters and read as code points.
#include "platform/utf8.h"

#include <cstdint>

namespace platform {
namespace {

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

std::string_view CutAtCharacter(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    while (maxBytes > 0 && Continues(static_cast<std::uint8_t>(text[maxBytes]))) {
        --maxBytes;
    }
    return text.substr(0, maxBytes);
}

char32_t DecodeAt(std::string_view text, std::size_t& at) {
    const auto b = static_cast<std::uint8_t>(text[at]);
    ++at;
    if (b < 0x80) {
        return b;
    }
    const Lead lead = Classify(b);
    char32_t point = lead.Bits;
    int taken = 1;
    for (; taken < lead.Length && at < text.size(); ++taken, ++at) {
        const auto next = static_cast<std::uint8_t>(text[at]);
        const bool fits = taken == 1 ? next >= lead.Low && next <= lead.High : Continues(next);
        if (!fits) {
            break;
        }
        point = point << 6 | (next & 0x3FU);
    }
    return taken == lead.Length ? point : kReplacementCharacter;
}

}  // namespace platform
