// The program's own title bar, painted in device pixels into memory the
// caller owns (the bar's shared-memory buffers): its background, the
// caption centred on it and the three buttons, all at once or only what
// changed since the last paint, with the rectangle that changed for the
// surface's damage.
//
// Every paint goes into a buffer that shows the bar as the last paint left
// it: a buffer that missed paints while the compositor held it is first
// brought up to date by copying what changed from the newest one (the bar's
// own pool does this, through its BufferedSurface), and a new buffer is
// painted whole.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/geometry.h"
#include "platform/utf8.h"
#include "platform/wayland/images/pixel_span.h"
#include "platform/wayland/title_bar/caption_font.h"
#include "platform/wayland/title_bar/decoration_layout.h"
#include "platform/wayland/title_bar/decoration_settings.h"
#include "platform/wayland/title_bar/font_library.h"
#include "platform/wayland/title_bar/pixman_view.h"

namespace platform::wayland {

// How the bar shows the window's state.
struct BarLook {
    bool Active = true;            // the window has the keyboard: otherwise dimmed
    bool Maximised = false;        // the maximise button shows restore
    Part Hovered = Part::Nothing;  // under the pointer
    Part Pressed = Part::Nothing;  // under the finger that pressed it
};

class TitleBarPainter {
  public:
    // Without a font for the caption the bar is painted without it, and
    // stays so: its buttons, moving and resizing need none.
    explicit TitleBarPainter(const FontLibrary& library);
    TitleBarPainter(const TitleBarPainter&) = delete;
    TitleBarPainter& operator=(const TitleBarPainter&) = delete;
    ~TitleBarPainter() = default;

    // The bar's rectangles at a scale in 120ths of a device pixel to the
    // logical one. The caption's font is made anew only when its size in
    // device pixels changes; the next paint paints everything.
    void SetLayout(const DecorationLayout& layout, int scale);
    // The bar in device pixels, as the buffers must be: at the origin.
    Rect Bounds() const { return bar_; }
    // Why the bar shows no caption; empty when it has its font.
    const std::string& MissingFont() const { return missingFont_; }
    // Take effect with the next paint; the same text or look again changes
    // nothing. The window's caption comes cut to decoration::kMaxCaptionBytes
    // bytes; of a longer text, as many characters are shown.
    void SetCaption(std::string_view text);
    void SetLook(const BarLook& look);

    // Paints the whole bar; returns its rectangle.
    Rect PaintAll(const PixelSpan& target);
    // Paints what changed since the last paint: the old and the new
    // caption's boxes, the buttons whose look changed, or everything after
    // a new layout or a change of activation. Returns the bounding
    // rectangle of what it painted, empty when nothing changed.
    Rect PaintChanges(const PixelSpan& target);
    // Whether PaintChanges would paint anything: false lets a frame in which
    // nothing changed take no buffer at all.
    bool HasChanges() const;

  private:
    // Whether a button's look differs from the one painted last.
    bool ButtonChanged(Part button) const;
    void PaintButton(const PixelSpan& target, Part button) const;
    // Paints the caption anew: its old box and its new one; returns both.
    Rect PaintCaption(const PixelSpan& target);
    Rect ButtonRect(Part button) const;
    Rgb Background() const;

    const FontLibrary& library_;
    std::string missingFont_;            // before the font, which sets it
    std::unique_ptr<CaptionFont> font_;  // null when there is none to be had
    PixmanViews views_;
    PixmanImage captionActive_, captionInactive_;

    // In device pixels, from the bar's top-left corner.
    Rect bar_, caption_, minimise_, maximise_, close_;
    int stroke_ = 1, symbol_ = 0;

    BarLook look_, paintedLook_;
    CodePoints<decoration::kMaxCaptionBytes> text_, next_;
    TextLine line_;
    bool textChanged_ = true;
    bool everything_ = true;  // nothing painted since the layout or activation changed
    Rect shownCaption_;       // the caption's box as painted last
};

}  // namespace platform::wayland
