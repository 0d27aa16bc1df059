// How a colour is laid out in a pixel of an X visual: pure arithmetic on the
// visual's channel masks, with no X calls.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/window_system.h"

namespace platform::x11 {

// One colour channel of a pixel: where it sits and how many bits it has.
// Eight-bit values are scaled to the channel's width by repeating their top
// bits (on a 10-bit screen 255 is 1023, not 255 of 1023), and read back from
// its top bits.
struct Channel {
    int Shift = 0, Bits = 8;
    constexpr explicit Channel(std::uint32_t mask = 0)
        : Shift(mask ? std::countr_zero(mask) : 0), Bits(std::popcount(mask)) {}
    constexpr std::uint32_t Encode(std::uint8_t value) const {
        return Bits == 0 ? 0 : Rescale(value, 8, Bits) << Shift;
    }
    constexpr std::uint8_t Decode(std::uint32_t pixel) const {
        if (Bits == 0) {
            return 0;
        }
        return static_cast<std::uint8_t>(Rescale((pixel >> Shift) & ((1U << Bits) - 1), Bits, 8));
    }

    // A value of `from` bits as `to` bits: its bits repeated from the top.
    static constexpr std::uint32_t Rescale(std::uint32_t value, int from, int to) {
        std::uint32_t scaled = 0;
        for (int filled = 0; filled < to; filled += from) {
            const int shift = to - filled - from;
            scaled |= shift >= 0 ? value << shift : value >> -shift;
        }
        return scaled;
    }
};

struct PixelFormat {
    Channel Red, Green, Blue;
    constexpr std::uint32_t Encode(Rgb c) const {
        return Red.Encode(c.Red) | Green.Encode(c.Green) | Blue.Encode(c.Blue);
    }
    constexpr Rgb Decode(std::uint32_t p) const {
        return {Red.Decode(p), Green.Decode(p), Blue.Decode(p)};
    }
};

}  // namespace platform::x11
