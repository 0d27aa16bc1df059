// Where the parts of the program's own title bar and the invisible resize
// borders lie around a window, what is under the pointer, and which cursor
// and resize edge go with each part: pure geometry in logical pixels.
//
// Coordinates are the window's: the origin is the top-left corner of its
// geometry (the bar, or the content when there is no bar), so the resize
// borders lie at negative coordinates and beyond the geometry's size. The
// window's own surface spans the geometry, so its coordinates are these; a
// sub-surface's pointer position becomes the window's by adding the corner
// of its rectangle here (the bar's, the band's).
#pragma once

#include <array>
#include <cstdint>

#include "platform/geometry.h"

namespace platform::wayland {

// What a pointer position is over.
enum class Part : std::uint8_t {
    Nothing,  // outside the window and its borders
    Content,
    Title,  // the bar outside the buttons
    Minimise,
    Maximise,  // also restore, while maximised
    Close,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// xdg_toplevel's resize_edge, value for value, to pass on as it is.
enum class ResizeEdge : std::uint32_t {
    None = 0,
    Top = 1,
    Bottom = 2,
    Left = 4,
    TopLeft = 5,
    BottomLeft = 6,
    Right = 8,
    TopRight = 9,
    BottomRight = 10,
};

// The edge a press on the part resizes; None for every part that is no edge.
ResizeEdge EdgeOf(Part part);
// The cursor theme's name of the pointer over the part (libwayland-cursor's
// wl_cursor_theme_get_cursor): the arrow, or the resize arrow of the edge.
const char* CursorOf(Part part);

// The window's state, as xdg_toplevel's configure says it.
enum class WindowState : std::uint8_t {
    Restored,    // with the bar and the resize borders
    Maximised,   // with the bar; the compositor holds the size
    Fullscreen,  // neither
};

struct DecorationLayout {
    bool HasBar = false;   // false when the state or the size leaves no room for it
    bool Resizes = false;  // whether the borders resize the window: only while restored
    Rect Geometry;         // xdg_surface.set_window_geometry's, relative to the bar
    Rect Bar;              // empty without a bar
    Rect Caption;          // where the caption's text may go, inside the bar
    Rect Minimise, Maximise, Close;
    Rect Content;
    Rect Outline;  // the geometry and the resize borders: all that takes input

    // What is at a pointer position in the window's coordinates.
    Part At(double x, double y) const;
    // The resize borders as four bands, corners in the top and bottom ones,
    // for the surfaces or the input region that catch them; all four empty
    // while the window does not resize.
    std::array<Rect, 4> Borders() const;
};

// The smallest window geometry with room for the bar: the three buttons
// wide, and one content row more than the bar is tall.
Size MinimumSizeWithBar();

// For the window geometry's size as the compositor configured it: the bar
// takes the top when there is room for it, the content the rest; with a
// size too small for the bar, the content takes all of it and there is no
// bar, so that the window keeps the size the compositor asked for.
DecorationLayout LayOutWindow(Size size, WindowState state) noexcept;
// For a content size the program chose (the compositor left the size to
// it): the bar goes on top of the content when there is room for it.
DecorationLayout LayOutContent(Size size, WindowState state) noexcept;
// For a window whose decorations the compositor draws: the content is all
// of the geometry, with no bar and no resize borders of the program's.
DecorationLayout LayOutUndecorated(Size size) noexcept;

// Where a line of text of the given width starts: centred on the bar, as
// desktops centre captions, but moved to stay inside the caption's area,
// and at the area's left end when it is wider than the area.
int CaptionLeft(int textWidth, const Rect& caption, const Rect& bar);

}  // namespace platform::wayland
