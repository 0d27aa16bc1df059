// What the program needs of a window system, and nothing more: one top-level
// window with a caption, drawing surfaces stacked inside it, a periodic timer
// and an event loop. Designs (the sizes a window or surface is laid out with
// before it is shown) are in twips, 1440 to the logical inch; everything at
// run time is in pixels, with the origin at the top-left of the client area.
//
// The window systems are in platform/x11/ and platform/wayland/ (see
// backends.h), and no other part of the program sees them; reading pixels
// back, for tests and screenshots, is the tests' own (tests/support/).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/geometry.h"

namespace platform {

// Something the window system could not do; the program cannot go on.
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How long a display server or compositor that took the connection may
// leave its first answer (X's connection setup, Wayland's first round trip)
// unsent before it counts as none. A server answers in milliseconds even on
// a loaded machine; one that is stopped or stuck never does, and the program
// would wait for ever.
inline constexpr std::chrono::seconds kFirstAnswerWithin{5};

struct Rgb {
    std::uint8_t Red, Green, Blue;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

enum class BorderStyle {
    None,
    Sunken,  // 2 pixels, darker at the top and left, lighter at the bottom and right
};

struct SurfaceDesign {
    int LeftTwips, TopTwips;      // outer position in the client area
    int WidthTwips, HeightTwips;  // outer size, border included
    Rgb Background;
    BorderStyle Border;
};

// A drawing surface: a rectangle of the window with a border, a background
// colour and a persistent image of its inner area that everything drawn on
// it goes into. The window shows the visible surfaces in stacking order.
class Surface {
  public:
    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    virtual ~Surface() = default;

    // Outer bounds in pixels. The image keeps its content at the same inner
    // coordinates; any part that is new shows the background.
    virtual void SetBounds(const Rect& bounds) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void BringToFront() = 0;

    // The drawable area: the outer size less the border, never negative.
    virtual int InnerWidth() const = 0;
    virtual int InnerHeight() const = 0;

    // A 1-pixel circle outline, centre and radius in inner pixel coordinates.
    // The same circle drawn in the background colour erases it exactly.
    virtual void DrawCircle(float x, float y, float radius, Rgb colour) = 0;
};

// Fires the event handler's Timer every interval while it lives; a window has
// at most one.
class Timer {
  public:
    Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    virtual ~Timer() = default;
};

// The events a window raises, one at a time, on the window's thread.
class EventHandler {
  public:
    // Before the window is first shown.
    virtual void Load() = 0;
    // When the window is first shown, and on every change of the client size.
    virtual void Resize() = 0;
    // A tick of the timer; ticks that fall due during an event wait for it, and
    // ticks missed meanwhile are not made up.
    virtual void Timer() = 0;

  protected:
    ~EventHandler() = default;
};

struct IconArtwork;  // platform/icon.h

struct WindowDesign {
    std::string_view Caption;
    int ClientWidthTwips, ClientHeightTwips;  // the size when restored
    bool Maximised;                           // how it is first shown
    std::string_view Class;                   // the program's name, for the desktop
    const IconArtwork* Icon = nullptr;        // for the title bar and task switcher
};

class Window {
  public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window() = default;

    // Twips to pixels at the screen's logical density.
    virtual int Pixels(int twips) const = 0;

    virtual void SetCaption(std::string_view text) = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;

    // A new surface on top of the others, visible.
    virtual std::unique_ptr<Surface> CreateSurface(const SurfaceDesign& design) = 0;
    // A new surface on top of the others with all the settings of an existing
    // one of this window; it starts hidden and blank. Throws Error for a
    // surface of another window.
    virtual std::unique_ptr<Surface> CopySurface(const Surface& original) = 0;

    // Throws Error when the window has a timer already.
    virtual std::unique_ptr<Timer> CreateTimer(std::chrono::milliseconds interval) = 0;

    // Raises Load, shows the window and delivers its events to the handler
    // until the window is closed or Close is called. Throws Error when the
    // connection to the window system is lost.
    virtual void Run(EventHandler& handler) = 0;
    // Ends Run once the current event has been handled.
    virtual void Close() = 0;
};

class Clock;  // platform/clock.h

// Opens a window on the Wayland compositor that the session names
// (WAYLAND_DISPLAY), otherwise on the X display (DISPLAY). Throws Error,
// naming both, when neither is to be had. The window paces its caption by
// the clock, which must outlive it.
std::unique_ptr<Window> OpenWindow(const WindowDesign& design, Clock& clock);

}  // namespace platform
