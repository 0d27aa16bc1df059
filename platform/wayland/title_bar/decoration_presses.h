// What a press on each part of the window means, whichever device pressed
// (a pointer's primary button, a finger): on the title it moves the window
// and a second press soon after toggles maximised, on the resize band it
// resizes by the band's edge, and a button of the bar acts when let go over
// the button it was pressed on. The device says when a press on the title
// becomes a move (a pointer at once, a finger once it drags) and when the
// window menu is asked for (the secondary button, a long press).
#pragma once

#include <cstdint>

#include "platform/wayland/protocol/seats.h"
#include "platform/wayland/title_bar/decoration_layout.h"
#include "platform/wayland/title_bar/double_click.h"

namespace platform::wayland {

// What a press may ask of the window; positions in the window's
// coordinates (see decoration_layout.h). Asked from libwayland's callbacks:
// they throw nothing.
class WindowActions {
  public:
    virtual void Move(Seat& seat, std::uint32_t serial) noexcept = 0;
    virtual void Resize(Seat& seat, std::uint32_t serial, ResizeEdge edge) noexcept = 0;
    virtual void ShowMenu(Seat& seat, std::uint32_t serial, double x, double y) noexcept = 0;
    virtual void Minimise() noexcept = 0;
    virtual void ToggleMaximised() noexcept = 0;
    virtual void CloseWindow() noexcept = 0;

  protected:
    ~WindowActions() = default;
};

// One device's press, from down to up; each device of each seat has its
// own, so that presses of different devices never make a double click.
struct Press {
    Part Held = Part::Nothing;  // the title or a button of the bar, while held
    std::uint32_t Serial = 0;   // of the press, for the requests it makes
    DoubleClick Clicks;
};

class DecorationPresses {
  public:
    explicit DecorationPresses(WindowActions& actions) : actions_(actions) {}

    // A press on the part at the time (milliseconds, the compositor's
    // clock): the band resizes at once, a second press on the title toggles
    // maximised; the title and the buttons are held until Drag or Release.
    void Down(Seat& seat, std::uint32_t serial, std::uint32_t time, Part part, Press& press) const;
    // The held title moves the window, with the press's serial; the press
    // is then over (the compositor has the device until it is let go).
    void Drag(Seat& seat, Press& press) const;
    // The window menu at the position, for a press on the title.
    void Menu(Seat& seat, std::uint32_t serial, double x, double y, Part part) const;
    // Let go over the part: a held button acts when it is the same one.
    void Release(Part part, Press& press) const;

  private:
    WindowActions& actions_;
};

}  // namespace platform::wayland
