// The title bar's pixels, painted with the sans-serif font fontconfig
// matches, without a compositor: where the caption goes, what a change
// repaints, the dimmed look and the sizes at scale 1 and 2.
#include "platform/wayland/title_bar/title_bar_painter.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/wayland/images/device_scale.h"
#include "platform/wayland/title_bar/decoration_settings.h"
#include "tests/support/image.h"
#include "tests/support/wayland/pixel_image.h"
#include "tests/support/wayland/readback.h"

namespace {

using platform::Rect;
using platform::Rgb;
using platform::wayland::BarLook;
using platform::wayland::DecorationLayout;
using platform::wayland::DeviceRect;
using platform::wayland::Encode;
using platform::wayland::FontLibrary;
using platform::wayland::LayOutWindow;
using platform::wayland::Part;
using platform::wayland::TitleBarPainter;
using platform::wayland::WindowState;
using testsupport::Image;
using testsupport::wayland::PixelImage;
namespace decoration = platform::wayland::decoration;

constexpr int kScale1 = 120, kScale2 = 240, kScale150 = 180;  // in 120ths

// The bounding box of the pixels where two images of one size differ.
Rect Differ(const Image& a, const Image& b) {
    Rect box;
    for (int y = 0; y < a.Height; ++y) {
        for (int x = 0; x < a.Width; ++x) {
            if (a.At(x, y) != b.At(x, y)) {
                box = box.Union({x, y, 1, 1});
            }
        }
    }
    return box;
}

// The box of the pixels of a rectangle that are not the colour.
Rect Inked(const Image& image, const Rect& within, Rgb background) {
    Rect box;
    for (int y = within.Y; y < within.Bottom(); ++y) {
        for (int x = within.X; x < within.Right(); ++x) {
            if (image.At(x, y) != background) {
                box = box.Union({x, y, 1, 1});
            }
        }
    }
    return box;
}

class TitleBarPainterTest : public ::testing::Test {
  protected:
    // The whole bar painted afresh into a new buffer.
    Image Fresh(int scale, std::string_view text, const BarLook& look = {}) {
        painter_.SetLayout(layout_, scale);
        painter_.SetCaption(text);
        painter_.SetLook(look);
        PixelImage buffer;
        buffer.Resize(painter_.Bounds().Size(), 0);
        EXPECT_EQ(painter_.PaintAll(buffer.Span()), painter_.Bounds());
        // Opaque where a screenshot takes the unused byte for alpha.
        const platform::wayland::PixelSpan& span = buffer.Span();
        for (int y = 0; y < span.Height; ++y) {
            EXPECT_TRUE(std::all_of(span.Row(y), span.Row(y) + span.Width,
                                    [](std::uint32_t p) { return p >> 24 == 0xFF; }));
        }
        return testsupport::wayland::ToImage(span);
    }
    // The box of the caption's own pixels.
    Rect CaptionInk(int scale, std::string_view text, const BarLook& look = {}) {
        return Differ(Fresh(scale, text, look), Fresh(scale, "", look));
    }

    FontLibrary library_;
    TitleBarPainter painter_{library_};
    DecorationLayout layout_ = LayOutWindow({600, 400}, WindowState::Maximised);
};

TEST_F(TitleBarPainterTest, CaptionIsCentredAndKeptInsideItsArea) {
    struct Case {
        std::string Text;
        int Scale;
        bool Centred;  // or wider than its area
    };
    const Case cases[] = {
        {"fps:100.0", kScale1, true},
        {"fps:100.0", kScale2, true},
        {"fps:100.0", kScale150, true},
        {std::string(255, 'W'), kScale1, false},
        {std::string(255, 'W'), kScale2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.substr(0, 12) + " at " + std::to_string(c.Scale));
        const Rect ink = CaptionInk(c.Scale, c.Text);
        const Rect area = DeviceRect(layout_.Caption, c.Scale);
        const Rect bar = painter_.Bounds();
        ASSERT_FALSE(ink.Empty());
        EXPECT_TRUE(area.Contains(ink));
        EXPECT_GT(ink.Y, 0);
        EXPECT_LT(ink.Bottom(), bar.H);
        const int slack = 2 * c.Scale / platform::wayland::kScaleUnit;  // side bearings
        if (c.Centred) {
            EXPECT_LE(std::abs(ink.X + ink.Right() - bar.W), 2 * slack);
        } else {
            EXPECT_LE(ink.X - area.X, slack);
            EXPECT_LE(area.Right() - ink.Right(), slack + 2 * c.Scale / 10);  // less than a W
        }
    }
}

// A change repaints what it concerns and nothing else, and leaves the bar as
// a fresh paint of the new state would.
TEST_F(TitleBarPainterTest, ChangesRepaintOnlyWhatTheyConcern) {
    using Expected = std::function<Rect(int scale)>;
    const auto button = [&](const Rect& logical) {
        return [&logical](int scale) { return DeviceRect(logical, scale); };
    };
    struct Case {
        const char* Name;
        std::string Before, After;
        BarLook LookBefore, LookAfter;
        Expected Changed;  // nullptr: the old and the new caption's boxes
    };
    const Case cases[] = {
        {"caption grows", "fps:99.9", "fps:100.0", {}, {}, nullptr},
        {"caption shrinks", "fps:100.0 and more", "fps:9", {}, {}, nullptr},
        {"caption from nothing", "", "fps:9", {}, {}, nullptr},
        {"same caption", "fps:9", "fps:9", {}, {}, [](int) { return Rect{}; }},
        {"hover onto close",
         "fps:9",
         "fps:9",
         {},
         {true, false, Part::Close},
         button(layout_.Close)},
        {"hover from minimise to maximise",
         "fps:9",
         "fps:9",
         {true, false, Part::Minimise},
         {true, false, Part::Maximise},
         [&](int s) {
             return DeviceRect(layout_.Minimise, s).Union(DeviceRect(layout_.Maximise, s));
         }},
        {"finger on close",
         "fps:9",
         "fps:9",
         {},
         {true, false, Part::Nothing, Part::Close},
         button(layout_.Close)},
        {"finger lifted from close under the pointer",
         "fps:9",
         "fps:9",
         {true, false, Part::Close, Part::Close},
         {true, false, Part::Close, Part::Nothing},
         [](int) { return Rect{}; }},
        {"maximised", "fps:9", "fps:9", {}, {true, true, Part::Nothing}, button(layout_.Maximise)},
        {"deactivated",
         "fps:9",
         "fps:9",
         {},
         {false, false, Part::Nothing},
         [&](int) { return painter_.Bounds(); }},
    };
    for (const int scale : {kScale1, kScale2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " at " + std::to_string(scale));
            const Image expected = Fresh(scale, c.After, c.LookAfter);
            Rect bound = c.Changed ? c.Changed(scale) : Rect{};
            if (!c.Changed) {
                bound = CaptionInk(scale, c.Before).Union(CaptionInk(scale, c.After));
            }

            painter_.SetLayout(layout_, scale);
            painter_.SetCaption(c.Before);
            painter_.SetLook(c.LookBefore);
            PixelImage buffer;
            buffer.Resize(painter_.Bounds().Size(), 0);
            painter_.PaintAll(buffer.Span());
            const Image before = testsupport::wayland::ToImage(buffer.Span());
            painter_.SetCaption(c.After);
            painter_.SetLook(c.LookAfter);
            const bool hasChanges = painter_.HasChanges();
            const Rect changed = painter_.PaintChanges(buffer.Span());
            const Image after = testsupport::wayland::ToImage(buffer.Span());

            EXPECT_EQ(after.Pixels, expected.Pixels);
            EXPECT_TRUE(changed.Contains(Differ(before, after)));
            if (c.Changed) {
                EXPECT_EQ(changed, bound);
            } else {
                // The two boxes, up to a pixel of faint antialiasing at
                // their edges, and inside the caption's area.
                const Rect grown{bound.X - 1, bound.Y - 1, bound.W + 2, bound.H + 2};
                EXPECT_TRUE(changed.Contains(bound));
                EXPECT_TRUE(grown.Contains(changed));
                EXPECT_TRUE(DeviceRect(layout_.Caption, scale).Contains(changed));
            }
            // What the bar is told to skip, PaintChanges would not paint.
            EXPECT_EQ(hasChanges, !changed.Empty());
            EXPECT_FALSE(painter_.HasChanges());
            EXPECT_TRUE(painter_.PaintChanges(buffer.Span()).Empty());
        }
    }
}

// Caption and symbols in the full colour while the window is active, dimmed
// while it is not: a full block shows the colour itself.
TEST_F(TitleBarPainterTest, DimmedWhileInactive) {
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        const Image bar = Fresh(kScale1, "\u2588", {active, false, Part::Nothing});
        const Rgb ink = active ? decoration::kCaptionActive : decoration::kCaptionInactive;
        const Rgb background = active ? decoration::kBarActive : decoration::kBarInactive;
        EXPECT_EQ(bar.At(0, 0), background);
        const auto shows = [&](const Rect& logical) {
            const Rect r = DeviceRect(logical, kScale1);
            int inked = 0, brighter = 0;
            for (int y = r.Y; y < r.Bottom(); ++y) {
                for (int x = r.X; x < r.Right(); ++x) {
                    inked += bar.At(x, y) == ink ? 1 : 0;
                    brighter += bar.At(x, y).Red > ink.Red ? 1 : 0;
                }
            }
            return inked > 0 && brighter == 0;
        };
        EXPECT_TRUE(shows(layout_.Caption));
        EXPECT_TRUE(shows(layout_.Minimise));
    }
}

// Text and symbols keep their size in logical pixels: twice as many device
// pixels at scale 2, from a font of twice the size.
TEST_F(TitleBarPainterTest, GlyphsScaleWithTheOutput) {
    const Rect one = CaptionInk(kScale1, "fps:100.0");
    EXPECT_EQ(painter_.Bounds(), (Rect{0, 0, 600, decoration::kBarHeight}));
    const Rect two = CaptionInk(kScale2, "fps:100.0");
    EXPECT_EQ(painter_.Bounds(), (Rect{0, 0, 1200, 2 * decoration::kBarHeight}));
    // Hinting rounds each glyph on its own, so within 10 %.
    EXPECT_NEAR(two.W, 2 * one.W, one.W / 5.0);
    EXPECT_NEAR(two.H, 2 * one.H, one.H / 5.0);
    // From the ascender of f to the descender of p, about the font's size.
    EXPECT_NEAR(one.H, decoration::kCaptionTextSize, 3);

    for (const int scale : {kScale1, kScale2}) {
        SCOPED_TRACE(scale);
        const Image bar = Fresh(scale, "");
        const int size = scale * decoration::kSymbolSize / platform::wayland::kScaleUnit;
        const int stroke = scale * decoration::kSymbolStroke / platform::wayland::kScaleUnit;
        const auto symbol = [&](const Rect& logical) {
            return Inked(bar, DeviceRect(logical, scale), decoration::kBarActive);
        };
        const Rect close = DeviceRect(layout_.Close, scale);
        const Rect square{close.X + (close.W - size) / 2, close.Y + (close.H - size) / 2, size,
                          size};
        EXPECT_EQ(symbol(layout_.Close), square);
        EXPECT_EQ(symbol(layout_.Maximise).W, size);
        EXPECT_EQ(symbol(layout_.Maximise).H, size);
        EXPECT_EQ(symbol(layout_.Minimise).W, size);
        EXPECT_EQ(symbol(layout_.Minimise).H, stroke);
    }
}

}  // namespace
