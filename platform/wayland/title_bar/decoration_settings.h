// The program's own title bar on Wayland, where the compositor draws none:
// its sizes, colours and timing, in one place. Sizes are in logical pixels
// (device pixels at scale 1) and scale with the output.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "platform/window_system.h"

namespace platform::wayland::decoration {

// ---- Sizes, in logical pixels ---------------------------------------------

// The bar across the top of the window. 30 is the height most desktops give
// a plain title bar at scale 1: room for a 14-pixel caption with a margin
// above and below, and a comfortable target for the pointer.
inline constexpr int kBarHeight = 30;
// Each of the three buttons at the bar's right end, as tall as the bar;
// wider than tall, so that a quick move to the corner still hits close.
inline constexpr int kButtonWidth = 40;
// The caption's text, as fontconfig's pixelsize: about 10.5 points at
// 96 dpi, the size desktops use for window captions.
inline constexpr int kCaptionTextSize = 14;
// Kept free between the caption and the bar's left end, and the buttons.
inline constexpr int kCaptionMargin = 12;
// The square each button's symbol is drawn in, centred on the button.
inline constexpr int kSymbolSize = 10;
// The strokes of the symbols; never thinner than one device pixel.
inline constexpr int kSymbolStroke = 1;

// The invisible band around a restored window that resizes it: outside the
// window's geometry, so that it takes no pixels from the bar or the content.
// 8 is wide enough to find with a mouse and narrow enough not to steal
// clicks meant for the window beneath.
inline constexpr int kResizeBorder = 8;
// How far from a corner, along each edge, a press resizes both ways: more
// than the band is wide, so that corners are as easy to catch as edges.
inline constexpr int kCornerReach = 20;

// How far a finger on the title may stray and still tap or long-press it;
// farther, it drags the window. GTK's drag threshold.
inline constexpr double kTouchSlop = 8;

// ---- Text -----------------------------------------------------------------

// Bytes of UTF-8 of the caption the bar shows; a longer one is cut at the
// last whole character before it. The bar keeps its text in buffers of
// this size, so that a new caption allocates nothing.
inline constexpr std::size_t kMaxCaptionBytes = 255;

// ---- Timing ----------------------------------------------------------------

// Two presses on the title this close together toggle maximised: the
// double-click time GTK and Qt default to.
inline constexpr std::uint32_t kDoubleClickMilliseconds = 400;
// A finger held this long on the title without dragging opens the window
// menu, as a long press stands for the secondary click across GTK.
inline constexpr std::chrono::milliseconds kLongPress{500};

// ---- Colours ---------------------------------------------------------------

// A dark bar, as befits the black drawing area beneath; when the window is
// not activated the bar darkens and its caption and symbols are dimmed.
inline constexpr Rgb kBarActive{0x30, 0x30, 0x30};
inline constexpr Rgb kBarInactive{0x24, 0x24, 0x24};
inline constexpr Rgb kCaptionActive{0xFF, 0xFF, 0xFF};
inline constexpr Rgb kCaptionInactive{0x80, 0x80, 0x80};
// Under the pointer: the buttons lighten, and close turns red.
inline constexpr Rgb kButtonHover{0x50, 0x50, 0x50};
inline constexpr Rgb kCloseHover{0xC4, 0x2B, 0x1C};

}  // namespace platform::wayland::decoration
