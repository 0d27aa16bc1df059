// The title bar's and the resize borders' rectangles, and the hit-test.
#include "platform/wayland/title_bar/decoration_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/wayland/title_bar/decoration_settings.h"

namespace platform::wayland {
namespace {

using decoration::kBarHeight;
using decoration::kButtonWidth;
using decoration::kCaptionMargin;
using decoration::kCornerReach;
using decoration::kResizeBorder;

constexpr int kButtons = 3;

bool Holds(const Rect& r, int x, int y) {
    return x >= r.X && x < r.Right() && y >= r.Y && y < r.Bottom();
}

bool RoomForBar(Size size, WindowState state) {
    const auto [minimumWidth, minimumHeight] = MinimumSizeWithBar();
    return state != WindowState::Fullscreen && size.W >= minimumWidth && size.H >= minimumHeight;
}

// The geometry's size is given, whether the bar is in it and whether the
// borders resize the window.
DecorationLayout Build(Size size, bool bar, bool resizes) {
    DecorationLayout layout;
    layout.HasBar = bar;
    layout.Resizes = resizes;
    layout.Geometry = {0, 0, std::max(0, size.W), std::max(0, size.H)};
    const int w = layout.Geometry.W;
    if (bar) {
        layout.Bar = {0, 0, w, kBarHeight};
        layout.Close = {w - kButtonWidth, 0, kButtonWidth, kBarHeight};
        layout.Maximise = {w - 2 * kButtonWidth, 0, kButtonWidth, kBarHeight};
        layout.Minimise = {w - 3 * kButtonWidth, 0, kButtonWidth, kBarHeight};
        layout.Caption = {kCaptionMargin, 0, std::max(0, layout.Minimise.X - 2 * kCaptionMargin),
                          kBarHeight};
        layout.Content = {0, kBarHeight, w, layout.Geometry.H - kBarHeight};
    } else {
        layout.Content = layout.Geometry;
    }
    const int border = layout.Resizes ? kResizeBorder : 0;
    layout.Outline = {-border, -border, w + 2 * border, layout.Geometry.H + 2 * border};
    return layout;
}

// Of a band along an edge, whether the position is near its start or its
// end, where the band turns the corner; the nearer end wins on a window
// too small to keep the two apart.
int Near(int along, int length) {
    if (along < kCornerReach && 2 * along < length) {
        return -1;
    }
    if (along >= length - kCornerReach) {
        return 1;
    }
    return 0;
}

Part Edge(int x, int y, const Rect& geometry) {
    if (y < 0 || y >= geometry.H) {
        const bool top = y < 0;
        switch (Near(x, geometry.W)) {
            case -1:
                return top ? Part::TopLeft : Part::BottomLeft;
            case 1:
                return top ? Part::TopRight : Part::BottomRight;
            default:
                return top ? Part::Top : Part::Bottom;
        }
    }
    const bool left = x < 0;
    switch (Near(y, geometry.H)) {
        case -1:
            return left ? Part::TopLeft : Part::TopRight;
        case 1:
            return left ? Part::BottomLeft : Part::BottomRight;
        default:
            return left ? Part::Left : Part::Right;
    }
}

}  // namespace

ResizeEdge EdgeOf(Part part) {
    switch (part) {
        case Part::Top:
            return ResizeEdge::Top;
        case Part::Bottom:
            return ResizeEdge::Bottom;
        case Part::Left:
            return ResizeEdge::Left;
        case Part::Right:
            return ResizeEdge::Right;
        case Part::TopLeft:
            return ResizeEdge::TopLeft;
        case Part::TopRight:
            return ResizeEdge::TopRight;
        case Part::BottomLeft:
            return ResizeEdge::BottomLeft;
        case Part::BottomRight:
            return ResizeEdge::BottomRight;
        default:
            return ResizeEdge::None;
    }
}

const char* CursorOf(Part part) {
    switch (part) {
        case Part::Top:
            return "top_side";
        case Part::Bottom:
            return "bottom_side";
        case Part::Left:
            return "left_side";
        case Part::Right:
            return "right_side";
        case Part::TopLeft:
            return "top_left_corner";
        case Part::TopRight:
            return "top_right_corner";
        case Part::BottomLeft:
            return "bottom_left_corner";
        case Part::BottomRight:
            return "bottom_right_corner";
        default:
            return "left_ptr";
    }
}

Part DecorationLayout::At(double x, double y) const {
    // Written so that NaN, and positions far beyond int, are outside.
    const Rect outline = Outline;
    if (!(x >= outline.X && x < outline.Right() && y >= outline.Y && y < outline.Bottom())) {
        return Part::Nothing;
    }
    const int px = static_cast<int>(std::floor(x));
    const int py = static_cast<int>(std::floor(y));
    if (!Holds(Geometry, px, py)) {
        return Edge(px, py, Geometry);
    }
    if (Holds(Close, px, py)) {
        return Part::Close;
    }
    if (Holds(Maximise, px, py)) {
        return Part::Maximise;
    }
    if (Holds(Minimise, px, py)) {
        return Part::Minimise;
    }
    return Holds(Bar, px, py) ? Part::Title : Part::Content;
}

std::array<Rect, 4> DecorationLayout::Borders() const {
    if (!Resizes) {
        return {};
    }
    const Rect& g = Geometry;
    const int b = kResizeBorder;
    return {
        {{-b, -b, g.W + 2 * b, b}, {-b, g.H, g.W + 2 * b, b}, {-b, 0, b, g.H}, {g.W, 0, b, g.H}}};
}

Size MinimumSizeWithBar() { return {kButtons * kButtonWidth, kBarHeight + 1}; }

DecorationLayout LayOutWindow(Size size, WindowState state) noexcept {
    return Build(size, RoomForBar(size, state), state == WindowState::Restored);
}

DecorationLayout LayOutContent(Size size, WindowState state) noexcept {
    const Size withBar{size.W, size.H + kBarHeight};
    const bool bar = RoomForBar(withBar, state) && size.H > 0;
    return Build(bar ? withBar : size, bar, state == WindowState::Restored);
}

DecorationLayout LayOutUndecorated(Size size) noexcept { return Build(size, false, false); }

int CaptionLeft(int textWidth, const Rect& caption, const Rect& bar) {
    const int centred = bar.X + (bar.W - textWidth) / 2;
    return std::max(caption.X, std::min(centred, caption.Right() - textWidth));
}

}  // namespace platform::wayland
