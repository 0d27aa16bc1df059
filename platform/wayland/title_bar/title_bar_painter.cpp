// Painting the title bar, whole or by what changed.
#include "platform/wayland/title_bar/title_bar_painter.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/wayland/images/device_scale.h"
#include "platform/wayland/title_bar/button_symbols.h"
#include "platform/wayland/title_bar/decoration_settings.h"
#include "platform/window_system.h"

namespace platform::wayland {
namespace {

using decoration::kBarActive;
using decoration::kBarInactive;
using decoration::kButtonHover;
using decoration::kCaptionActive;
using decoration::kCaptionInactive;
using decoration::kCaptionTextSize;
using decoration::kCloseHover;
using decoration::kSymbolSize;
using decoration::kSymbolStroke;

constexpr std::array kButtons{Part::Minimise, Part::Maximise, Part::Close};

// A button under the pointer, or pressed by a finger, shows lit alike.
bool Lit(const BarLook& look, Part button) {
    return look.Hovered == button || look.Pressed == button;
}

// The caption's font at a size; null, with the reason, when there is none.
std::unique_ptr<CaptionFont> LoadFont(const FontLibrary& library, int size, std::string& missing) {
    try {
        return std::make_unique<CaptionFont>(library, size);
    } catch (const Error& error) {
        missing = error.what();
        return nullptr;
    }
}

}  // namespace

TitleBarPainter::TitleBarPainter(const FontLibrary& library)
    : library_(library),
      font_(LoadFont(library, kCaptionTextSize, missingFont_)),
      captionActive_(SolidColour(kCaptionActive)),
      captionInactive_(SolidColour(kCaptionInactive)) {}

void TitleBarPainter::SetLayout(const DecorationLayout& layout, int scale) {
    bar_ = DeviceRect(layout.Bar, scale);
    caption_ = DeviceRect(layout.Caption, scale);
    minimise_ = DeviceRect(layout.Minimise, scale);
    maximise_ = DeviceRect(layout.Maximise, scale);
    close_ = DeviceRect(layout.Close, scale);
    stroke_ = std::max(1, DevicePixels(kSymbolStroke, scale));
    symbol_ = DevicePixels(kSymbolSize, scale);
    const int size = std::max(1, DevicePixels(kCaptionTextSize, scale));
    if (font_ && size != font_->PixelSize()) {
        // The new font first: should it fail, the old one still serves.
        std::string missing;
        if (std::unique_ptr<CaptionFont> font = LoadFont(library_, size, missing)) {
            font_ = std::move(font);
            textChanged_ = true;
        }
    }
    everything_ = true;
}

void TitleBarPainter::SetCaption(std::string_view text) {
    next_.Decode(text);
    if (!std::ranges::equal(next_.View(), text_.View())) {
        std::swap(text_, next_);
        textChanged_ = true;
    }
}

void TitleBarPainter::SetLook(const BarLook& look) { look_ = look; }

Rect TitleBarPainter::PaintAll(const PixelSpan& target) {
    if (bar_.Empty()) {
        return {};
    }
    target.Fill(bar_, Encode(Background()));
    paintedLook_ = look_;
    for (const Part button : kButtons) {
        PaintButton(target, button);
    }
    shownCaption_ = {};
    PaintCaption(target);
    everything_ = false;
    return bar_;
}

Rect TitleBarPainter::PaintChanges(const PixelSpan& target) {
    if (bar_.Empty()) {
        return {};
    }
    if (everything_ || look_.Active != paintedLook_.Active) {
        return PaintAll(target);
    }
    Rect changed;
    for (const Part button : kButtons) {
        if (ButtonChanged(button)) {
            PaintButton(target, button);
            changed = changed.Union(ButtonRect(button));
        }
    }
    paintedLook_ = look_;
    if (textChanged_) {
        changed = changed.Union(PaintCaption(target));
    }
    return changed;
}

// Without a font a changed text paints nothing: PaintCaption only forgets it.
bool TitleBarPainter::HasChanges() const {
    if (bar_.Empty()) {
        return false;
    }
    return everything_ || look_.Active != paintedLook_.Active || (textChanged_ && font_) ||
           std::ranges::any_of(kButtons, [this](Part button) { return ButtonChanged(button); });
}

bool TitleBarPainter::ButtonChanged(Part button) const {
    const bool hover = Lit(look_, button) != Lit(paintedLook_, button);
    const bool symbol = button == Part::Maximise && look_.Maximised != paintedLook_.Maximised;
    return hover || symbol;
}

Rect TitleBarPainter::ButtonRect(Part button) const {
    switch (button) {
        case Part::Minimise:
            return minimise_;
        case Part::Maximise:
            return maximise_;
        default:
            return close_;
    }
}

void TitleBarPainter::PaintButton(const PixelSpan& target, Part button) const {
    const Rect rect = ButtonRect(button);
    const bool hovered = Lit(look_, button);
    const bool closing = hovered && button == Part::Close;
    const Rgb background = !hovered ? Background() : closing ? kCloseHover : kButtonHover;
    target.Fill(rect, Encode(background));
    const Rgb ink = look_.Active || closing ? kCaptionActive : kCaptionInactive;
    Symbol symbol = look_.Maximised ? Symbol::Restore : Symbol::Maximise;
    if (button != Part::Maximise) {
        symbol = button == Part::Minimise ? Symbol::Minimise : Symbol::Close;
    }
    const Rect box{rect.X + (rect.W - symbol_) / 2, rect.Y + (rect.H - symbol_) / 2, symbol_,
                   symbol_};
    DrawSymbol(target, symbol, box, stroke_, ink, background);
}

Rect TitleBarPainter::PaintCaption(const PixelSpan& target) {
    if (!font_) {
        textChanged_ = false;
        return {};
    }
    if (textChanged_) {
        line_.Set(*font_, text_.View());
        textChanged_ = false;
    }
    const int left = CaptionLeft(line_.Advance(), caption_, bar_);
    // The line's box, ascent and descent, centred in the bar.
    const int line = font_->Ascent() + font_->Descent();
    const int baseline = bar_.Y + (bar_.H - line) / 2 + font_->Ascent();
    const Rect ink = line_.Ink();
    const Rect box = ink.Empty()
                         ? Rect{}
                         : Rect{left + ink.X, baseline + ink.Y, ink.W, ink.H}.Intersect(caption_);
    const Rect changed = shownCaption_.Union(box);
    target.Fill(changed, Encode(Background()));
    if (!box.Empty()) {
        pixman_image_t* colour = look_.Active ? captionActive_.get() : captionInactive_.get();
        line_.Draw(views_.Of(target), colour, left, baseline, box.Intersect(target.Bounds()));
    }
    shownCaption_ = box;
    return changed;
}

Rgb TitleBarPainter::Background() const { return look_.Active ? kBarActive : kBarInactive; }

}  // namespace platform::wayland
