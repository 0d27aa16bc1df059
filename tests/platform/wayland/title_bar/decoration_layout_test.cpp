// The title bar's layout and hit-test, its cursors and resize edges, and the
// double-click classifier: pure, without a compositor.
#include "platform/wayland/title_bar/decoration_layout.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wayland/title_bar/double_click.h"

namespace {

using platform::Rect;
using platform::wayland::CaptionLeft;
using platform::wayland::CursorOf;
using platform::wayland::DecorationLayout;
using platform::wayland::DoubleClick;
using platform::wayland::EdgeOf;
using platform::wayland::LayOutContent;
using platform::wayland::LayOutWindow;
using platform::wayland::Part;
using platform::wayland::ResizeEdge;
using platform::wayland::WindowState;

// A 400 x 300 geometry: the bar 30 tall, close at 360-400, maximise at
// 320-360, minimise at 280-320, resize borders 8 wide, corners reaching 20
// along each edge.
const DecorationLayout kRestored = LayOutWindow({400, 300}, WindowState::Restored);
const DecorationLayout kMaximised = LayOutWindow({400, 300}, WindowState::Maximised);

struct Hit {
    const char* Name;
    const DecorationLayout& Layout;
    double X, Y;
    Part Expected;
};

TEST(DecorationLayout, HitTest) {
    const DecorationLayout tiny = LayOutWindow({1, 1}, WindowState::Maximised);
    const DecorationLayout empty = LayOutWindow({0, 0}, WindowState::Maximised);
    const DecorationLayout narrow = LayOutWindow({119, 300}, WindowState::Maximised);
    const DecorationLayout flat = LayOutWindow({400, 30}, WindowState::Maximised);
    const DecorationLayout fullscreen = LayOutWindow({400, 300}, WindowState::Fullscreen);
    const Hit hits[] = {
        {"title", kRestored, 200, 15, Part::Title},
        {"title at the bar's top-left", kRestored, 0, 0, Part::Title},
        {"title just left of minimise", kRestored, 279.9, 29.9, Part::Title},
        {"minimise", kRestored, 300, 15, Part::Minimise},
        {"maximise", kRestored, 340, 15, Part::Maximise},
        {"close at its top-right pixel", kRestored, 399.5, 0, Part::Close},
        {"content below the bar", kRestored, 200, 30, Part::Content},
        {"content's bottom-left pixel", kRestored, 0, 299.9, Part::Content},
        {"top edge", kRestored, 200, -0.5, Part::Top},
        {"top edge, outer pixel", kRestored, 200, -8, Part::Top},
        {"beyond the top edge", kRestored, 200, -8.1, Part::Nothing},
        {"bottom edge", kRestored, 200, 300, Part::Bottom},
        {"left edge", kRestored, -1, 150, Part::Left},
        {"right edge", kRestored, 400, 150, Part::Right},
        {"beyond the right edge", kRestored, 408, 150, Part::Nothing},
        {"top-left corner", kRestored, -8, -8, Part::TopLeft},
        {"top-left along the top", kRestored, 19.9, -1, Part::TopLeft},
        {"top past the corner's reach", kRestored, 20, -1, Part::Top},
        {"top-left along the left", kRestored, -1, 19, Part::TopLeft},
        {"top-right corner", kRestored, 405, -3, Part::TopRight},
        {"top-right along the right", kRestored, 403, 10, Part::TopRight},
        {"bottom-left corner", kRestored, -3, 305, Part::BottomLeft},
        {"bottom-right along the right", kRestored, 407, 299, Part::BottomRight},
        {"bottom-right along the bottom", kRestored, 390, 301, Part::BottomRight},
        {"not a number", kRestored, std::nan(""), 15, Part::Nothing},
        {"maximised: title", kMaximised, 200, 15, Part::Title},
        {"maximised: maximise", kMaximised, 340, 15, Part::Maximise},
        {"maximised: no top edge", kMaximised, 200, -1, Part::Nothing},
        {"maximised: no left edge", kMaximised, -1, 150, Part::Nothing},
        {"maximised: no corner", kMaximised, 401, 301, Part::Nothing},
        {"1 x 1: content, no bar", tiny, 0.5, 0.5, Part::Content},
        {"1 x 1: nothing beyond", tiny, 1, 0, Part::Nothing},
        {"0 x 0: nothing at all", empty, 0, 0, Part::Nothing},
        {"narrower than the buttons: no bar", narrow, 100, 15, Part::Content},
        {"no content row under the bar: no bar", flat, 390, 15, Part::Content},
        {"fullscreen: no bar", fullscreen, 390, 15, Part::Content},
        {"fullscreen: no edge", fullscreen, -1, 150, Part::Nothing},
    };
    for (const Hit& hit : hits) {
        EXPECT_EQ(hit.Layout.At(hit.X, hit.Y), hit.Expected) << hit.Name;
    }
}

// The sizes the compositor configures are the window's, bar or none.
TEST(DecorationLayout, KeepsTheConfiguredSizeWithOrWithoutTheBar) {
    struct Case {
        int Width, Height;
        WindowState State;
        bool Bar;
    };
    const Case cases[] = {
        {400, 300, WindowState::Maximised, true},   {120, 31, WindowState::Restored, true},
        {119, 31, WindowState::Restored, false},    {120, 30, WindowState::Maximised, false},
        {1, 1, WindowState::Maximised, false},      {0, 0, WindowState::Maximised, false},
        {400, 300, WindowState::Fullscreen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        const DecorationLayout layout = LayOutWindow({c.Width, c.Height}, c.State);
        EXPECT_EQ(layout.HasBar, c.Bar);
        EXPECT_EQ(layout.Geometry, (Rect{0, 0, c.Width, c.Height}));
        EXPECT_EQ(layout.Bar.Union(layout.Content), layout.Geometry);
        EXPECT_EQ(layout.Content.H, c.Bar ? c.Height - 30 : c.Height);
    }
    // A size the program chose is the content's; the bar goes on top.
    const DecorationLayout chosen = LayOutContent({400, 270}, WindowState::Restored);
    EXPECT_TRUE(chosen.HasBar);
    EXPECT_EQ(chosen.Geometry, (Rect{0, 0, 400, 300}));
    EXPECT_EQ(chosen.Content, (Rect{0, 30, 400, 270}));
    EXPECT_FALSE(LayOutContent({400, 0}, WindowState::Restored).HasBar);
}

// The bands the window's input surfaces cover are exactly the outline
// around the geometry, and there are none while maximised.
TEST(DecorationLayout, BordersFillTheOutlineAroundTheGeometry) {
    Rect covered = kRestored.Geometry;
    for (const Rect& band : kRestored.Borders()) {
        EXPECT_TRUE(band.Intersect(kRestored.Geometry).Empty());
        covered = covered.Union(band);
    }
    EXPECT_EQ(covered, kRestored.Outline);
    EXPECT_EQ(kRestored.Outline, (Rect{-8, -8, 416, 316}));
    for (const Rect& band : kMaximised.Borders()) {
        EXPECT_TRUE(band.Empty());
    }
    EXPECT_EQ(kMaximised.Outline, kMaximised.Geometry);
}

// xdg_toplevel's resize_edge values and the cursor theme's names.
TEST(DecorationLayout, EdgesAndCursors) {
    struct Case {
        Part Which;
        std::uint32_t Edge;
        std::string Cursor;
    };
    const Case cases[] = {
        {Part::Top, 1, "top_side"},
        {Part::Bottom, 2, "bottom_side"},
        {Part::Left, 4, "left_side"},
        {Part::TopLeft, 5, "top_left_corner"},
        {Part::BottomLeft, 6, "bottom_left_corner"},
        {Part::Right, 8, "right_side"},
        {Part::TopRight, 9, "top_right_corner"},
        {Part::BottomRight, 10, "bottom_right_corner"},
        {Part::Title, 0, "left_ptr"},
        {Part::Close, 0, "left_ptr"},
        {Part::Content, 0, "left_ptr"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<std::uint32_t>(EdgeOf(c.Which)), c.Edge) << c.Cursor;
        EXPECT_EQ(CursorOf(c.Which), c.Cursor);
    }
}

TEST(DecorationLayout, CaptionCentredOnTheBarAndKeptInItsArea) {
    const Rect bar{0, 0, 400, 30};
    const Rect area{12, 0, 256, 30};              // ends 12 short of minimise at 280
    EXPECT_EQ(CaptionLeft(100, area, bar), 150);  // centred on the bar
    EXPECT_EQ(CaptionLeft(240, area, bar), 28);   // moved left, clear of the buttons
    EXPECT_EQ(CaptionLeft(300, area, bar), 12);   // wider than the area: from its start
}

TEST(DoubleClick, SecondPressOnTheSamePartSoonAfter) {
    using Presses = std::vector<std::pair<Part, std::uint32_t>>;
    struct Case {
        const char* Name;
        Presses Sequence;
        std::vector<bool> Doubles;
    };
    const Case cases[] = {
        {"double, then a new one",
         {{Part::Title, 1000}, {Part::Title, 1300}, {Part::Title, 1500}, {Part::Title, 1800}},
         {false, true, false, true}},
        {"too slow, then the later pair",
         {{Part::Title, 0}, {Part::Title, 401}, {Part::Title, 500}},
         {false, false, true}},
        {"another part starts over",
         {{Part::Title, 100}, {Part::Close, 200}, {Part::Close, 300}},
         {false, false, true}},
        {"across the clock's wrap",
         {{Part::Title, 0xFFFFFF00U}, {Part::Title, 0x10}},
         {false, true}},
    };
    for (const Case& c : cases) {
        DoubleClick clicks;
        std::vector<bool> doubles;
        for (const auto& [part, time] : c.Sequence) {
            doubles.push_back(clicks.Press(part, time));
        }
        EXPECT_EQ(doubles, c.Doubles) << c.Name;
    }
}

}  // namespace
