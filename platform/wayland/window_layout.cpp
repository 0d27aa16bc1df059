// The window's size and decorations for a configure, at a scale.
#include "platform/wayland/window_layout.h"

#include <algorithm>
#include <cstdint>

#include "platform/wayland/buffers/shm_sizes.h"
#include "platform/wayland/images/device_scale.h"

namespace platform::wayland {
namespace {

WindowState StateOf(const Configuration& c) {
    if (c.Fullscreen) {
        return WindowState::Fullscreen;
    }
    return c.Maximised || c.Tiled ? WindowState::Maximised : WindowState::Restored;
}

// The device rows from the top of the window's surface to the content's:
// rounded down, so that where the bar ends inside a device row (30 logical
// pixels are 37.5 at 1.25) what shows beside it is the content's edge, not
// a line of the background under the bar.
int RowsAbove(const DecorationLayout& layout, int scale) {
    return static_cast<int>(std::int64_t{layout.Content.Y} * scale / kScaleUnit);
}

// The content's size in device pixels: what the window surface's buffer
// has below the rows above it.
Size DeviceContent(const DecorationLayout& layout, int scale) {
    return {DevicePixels(layout.Geometry.W, scale),
            DevicePixels(layout.Geometry.H, scale) - RowsAbove(layout, scale)};
}

}  // namespace

void WindowLayout::LayOut(const Configuration& configuration, bool own, int scale) {
    const WindowState state = StateOf(configuration);
    // The size when restored is kept for a configure that leaves the size to
    // the window; a change of decorations starts from the design again.
    if (own != own_) {
        floating_.reset();
    }
    state_ = state;
    own_ = own;
    scale_ = scale;
    decorations_ = Fitted(Chosen(configuration, state), state);
    if (state == WindowState::Restored) {
        floating_ = decorations_.Geometry.Size();
        decorations_ = Whole(decorations_, state);
    }
    top_ = RowsAbove(decorations_, scale);
    const Size content = DeviceContent(decorations_, scale);
    device_ = {std::max(1, content.W), std::max(1, content.H)};
}

// Without a size from the compositor, the window's own: the size it had
// when last restored (resized by the user, maybe), at first the designed
// client size with the program's bar above it.
DecorationLayout WindowLayout::Chosen(const Configuration& c, WindowState state) const {
    Size size = designed_;
    if (own_) {
        size = LayOutContent(designed_, state).Geometry.Size();
    }
    size = floating_.value_or(size);
    const Size configured{c.Width > 0 ? c.Width : size.W, c.Height > 0 ? c.Height : size.H};
    return own_ ? LayOutWindow(configured, state) : LayOutUndecorated(configured);
}

// A window whose buffer wl_shm cannot take (a floating window configured
// larger than any screen), or whose content is larger than the cap, is made
// as large as it can be, with the program's bar: a window may be smaller
// than a configure asks.
DecorationLayout WindowLayout::Fitted(const DecorationLayout& layout, WindowState state) const {
    const auto [width, height] = DeviceContent(layout, scale_);
    // Capped first: a narrower window has room for more rows.
    const int cappedW = cap_ ? std::min(width, cap_->W) : width;
    const int cappedH = cap_ ? std::min(height, cap_->H) : height;
    const auto [fitW, fitH] = FittingContent({cappedW, cappedH}, RowsAbove(layout, scale_));
    if (fitW >= width && fitH >= height) {
        return layout;
    }
    // Back to logical pixels, rounded down, so that the device size fits.
    const auto logical = [&](int device) {
        return std::max(1, static_cast<int>(std::int64_t{device} * kScaleUnit / scale_));
    };
    const int contentW = fitW >= width ? layout.Content.W : logical(fitW);
    const int contentH = fitH >= height ? layout.Content.H : logical(fitH);
    const int geometryH = contentH + layout.Content.Y;
    return own_ ? LayOutWindow({contentW, geometryH}, state)
                : LayOutUndecorated({contentW, contentH});
}

// A size the window chooses (xdg_toplevel lets a window that is neither
// maximised, tiled nor fullscreen be smaller than configured) is one whose
// surface, the whole geometry, the compositor shows pixel for pixel:
// rounded down to whole device pixels. The size before rounding is the one
// kept, so that a change of scale rounds afresh and the window does not
// shrink step by step.
DecorationLayout WindowLayout::Whole(const DecorationLayout& layout, WindowState state) const {
    const int step = LogicalStep(scale_);
    const auto whole = [step](int logical) {
        return logical < step ? logical : logical / step * step;
    };
    const Size size{whole(layout.Geometry.W), whole(layout.Geometry.H)};
    if (size == layout.Geometry.Size()) {
        return layout;
    }
    return own_ ? LayOutWindow(size, state) : LayOutUndecorated(size);
}

bool WindowLayout::ShrinkToDesign() {
    const Size designed{DevicePixels(designed_.W, scale_), DevicePixels(designed_.H, scale_)};
    // The compositor holds the size of a window that is not restored.
    if (state_ != WindowState::Restored || (device_.W <= designed.W && device_.H <= designed.H)) {
        return false;
    }
    cap_ = designed;
    return true;
}

}  // namespace platform::wayland
