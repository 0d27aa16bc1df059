// The Wayland window's layout: from the compositor's newest configure, the
// scale the window is drawn at and whether it draws its own decorations,
// where its bar and content lie in logical pixels, and in the output's
// pixels the content's size and its place in the buffers of the window's
// surface, which spans the whole window geometry, the rows under the bar
// included. Without a size from the compositor the window takes its own
// (the size it had when last restored, at first the designed one), with a
// geometry whose device size is whole; a size whose buffer cannot be had is
// made smaller. Pure of Wayland, so that it is tested without a compositor.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/geometry.h"
#include "platform/wayland/title_bar/decoration_layout.h"

namespace platform::wayland {

// How the compositor wants the window shown, as of one configure.
struct Configuration {
    std::uint32_t Serial = 0;
    // The window geometry's size, in logical pixels; 0: the window's choice.
    int Width = 0, Height = 0;
    bool Maximised = false;
    bool Fullscreen = false;
    bool Activated = false;   // the window has the keyboard
    bool Tiled = false;       // against others on every side: the size is the compositor's
    bool ServerSide = false;  // the compositor draws the window's decorations
};

class WindowLayout {
  public:
    // The designed client size, in logical pixels.
    explicit WindowLayout(Size designed) : designed_(designed) {}

    // Laid out anew for the configure at the scale, in 120ths, with the
    // program's own decorations or none.
    void LayOut(const Configuration& configuration, bool own, int scale);
    // A new configure lifts the limit a failed buffer set.
    void Configured() { cap_.reset(); }
    // After a buffer of the content's size could not be made: whether a
    // smaller window can do (not while the compositor holds the size), the
    // designed size, which the next layout keeps to.
    bool ShrinkToDesign();

    // As laid out last.
    const DecorationLayout& Decorations() const { return decorations_; }
    // The content's size in the output's pixels, at least one a side.
    Size Device() const { return device_; }
    // The device rows above the content in the window surface's buffers:
    // the bar's, up to the row it ends in; 0 without a bar.
    int ContentTop() const { return top_; }

  private:
    DecorationLayout Chosen(const Configuration& c, WindowState state) const;
    DecorationLayout Fitted(const DecorationLayout& layout, WindowState state) const;
    DecorationLayout Whole(const DecorationLayout& layout, WindowState state) const;

    Size designed_;                              // the client size, in logical pixels
    WindowState state_ = WindowState::Restored;  // as laid out last
    bool own_ = false;                           // likewise
    int scale_ = 0;                              // likewise
    DecorationLayout decorations_;               // likewise, in logical pixels
    Size device_{};                              // likewise
    int top_ = 0;                                // likewise
    std::optional<Size> cap_;                    // device pixels the client size keeps within
    std::optional<Size> floating_;               // the geometry when last restored, logical
};

}  // namespace platform::wayland
