// The caption's text through fcft: the fontconfig match for sans-serif at a
// size in device pixels, and a line of its glyphs, taken from fcft's cache
// and composed with pixman over the caller's pixels.
#pragma once

#include <array>
#include <cstddef>
#include <pixman.h>
#include <span>

#include "platform/geometry.h"
#include "platform/wayland/title_bar/decoration_settings.h"
#include "platform/wayland/title_bar/fcft_calls.h"
#include "platform/wayland/title_bar/font_library.h"

namespace platform::wayland {

class CaptionFont {
  public:
    // sans-serif, whatever fontconfig matches for it, at the size. Throws
    // Error, naming what is missing, when the library did not start or
    // fontconfig matches no font at all.
    CaptionFont(const FontLibrary& library, int pixelSize);
    CaptionFont(const CaptionFont&) = delete;
    CaptionFont& operator=(const CaptionFont&) = delete;
    ~CaptionFont();

    int PixelSize() const { return pixelSize_; }
    // Above and below the baseline, in pixels: the line's height is their sum.
    int Ascent() const;
    int Descent() const;
    // The glyph of a code point, rasterised on first use and kept in fcft's
    // cache after; from a fallback font when sans-serif lacks it; false
    // when no font has it.
    bool Glyph(char32_t point, fcft_calls_glyph& glyph) const;

  private:
    fcft_font* font_;
    int pixelSize_;
};

// A line of text set glyph by glyph (fcft shapes no text run without
// allocating one; a caption needs no shaping), relative to its pen's start
// on the baseline.
class TextLine {
  public:
    void Set(const CaptionFont& font, std::span<const char32_t> text);
    // How far the pen travels: the width the line is centred by.
    int Advance() const { return advance_; }
    // The box of the glyphs' pixels, from the pen's start on the baseline;
    // empty when the line shows nothing.
    Rect Ink() const { return ink_; }
    // Composes the glyphs over the target, in the colour (a pixman solid
    // fill; colour glyphs keep their own), the pen starting at x on the
    // baseline; nothing outside clip.
    void Draw(pixman_image_t* target, pixman_image_t* colour, int x, int baseline,
              const Rect& clip) const;

  private:
    std::array<fcft_calls_glyph, decoration::kMaxCaptionBytes> glyphs_{};
    std::array<int, decoration::kMaxCaptionBytes> pens_{};  // each glyph's pen position
    std::size_t count_ = 0;
    int advance_ = 0;
    Rect ink_;
};

}  // namespace platform::wayland
