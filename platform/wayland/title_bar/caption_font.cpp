// The caption's font and its glyphs, from fcft.
#include "platform/wayland/title_bar/caption_font.h"

#include <algorithm>
#include <string>

#include "platform/window_system.h"

namespace platform::wayland {

CaptionFont::CaptionFont(const FontLibrary& library, int pixelSize)
    : font_(library.Started() ? fcft_calls_sans(std::max(1, pixelSize)) : nullptr),
      pixelSize_(std::max(1, pixelSize)) {
    if (!library.Started()) {
        throw Error("could not start the font library fcft for the title bar");
    }
    if (font_ == nullptr) {
        throw Error("could not load a sans-serif font of " + std::to_string(pixelSize_) +
                    " pixels for the title bar");
    }
}

CaptionFont::~CaptionFont() { fcft_calls_destroy(font_); }

int CaptionFont::Ascent() const { return fcft_calls_ascent(font_); }
int CaptionFont::Descent() const { return fcft_calls_descent(font_); }

bool CaptionFont::Glyph(char32_t point, fcft_calls_glyph& glyph) const {
    return fcft_calls_rasterize(font_, point, &glyph);
}

void TextLine::Set(const CaptionFont& font, std::span<const char32_t> text) {
    count_ = 0;
    advance_ = 0;
    ink_ = {};
    for (const char32_t point : text) {
        if (count_ == glyphs_.size()) {
            break;
        }
        fcft_calls_glyph& glyph = glyphs_[count_];
        if (!font.Glyph(point, glyph)) {
            continue;
        }
        pens_[count_] = advance_;
        ++count_;
        const Rect box{advance_ + glyph.x, -glyph.y, glyph.width, glyph.height};
        if (!box.Empty()) {
            ink_ = ink_.Union(box);
        }
        advance_ += glyph.advance;
    }
}

void TextLine::Draw(pixman_image_t* target, pixman_image_t* colour, int x, int baseline,
                    const Rect& clip) const {
    for (std::size_t i = 0; i < count_; ++i) {
        const fcft_calls_glyph& glyph = glyphs_[i];
        const Rect box{x + pens_[i] + glyph.x, baseline - glyph.y, glyph.width, glyph.height};
        const Rect shown = box.Intersect(clip);
        if (shown.Empty()) {
            continue;
        }
        const int fromX = shown.X - box.X;
        const int fromY = shown.Y - box.Y;
        // A colour glyph (an emoji) is its own source; any other is a mask
        // of coverage for the colour.
        if (glyph.colour) {
            pixman_image_composite32(PIXMAN_OP_OVER, glyph.pix, nullptr, target, fromX, fromY, 0, 0,
                                     shown.X, shown.Y, shown.W, shown.H);
        } else {
            pixman_image_composite32(PIXMAN_OP_OVER, colour, glyph.pix, target, 0, 0, fromX, fromY,
                                     shown.X, shown.Y, shown.W, shown.H);
        }
    }
}

}  // namespace platform::wayland
