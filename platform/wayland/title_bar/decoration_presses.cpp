// What presses on the window's parts ask of it.
#include "platform/wayland/title_bar/decoration_presses.h"

#include <utility>

namespace platform::wayland {

void DecorationPresses::Down(Seat& seat, std::uint32_t serial, std::uint32_t time, Part part,
                             Press& press) const {
    const bool doubleClick = press.Clicks.Press(part, time);
    press.Held = Part::Nothing;
    press.Serial = serial;
    switch (part) {
        case Part::Title:
            if (doubleClick) {
                actions_.ToggleMaximised();
            } else {
                press.Held = part;
            }
            break;
        case Part::Minimise:
        case Part::Maximise:
        case Part::Close:
            press.Held = part;
            break;
        default:
            if (EdgeOf(part) != ResizeEdge::None) {
                actions_.Resize(seat, serial, EdgeOf(part));
            }
            break;
    }
}

void DecorationPresses::Drag(Seat& seat, Press& press) const {
    if (press.Held == Part::Title) {
        press.Held = Part::Nothing;
        actions_.Move(seat, press.Serial);
    }
}

void DecorationPresses::Menu(Seat& seat, std::uint32_t serial, double x, double y,
                             Part part) const {
    if (part == Part::Title) {
        actions_.ShowMenu(seat, serial, x, y);
    }
}

void DecorationPresses::Release(Part part, Press& press) const {
    const Part held = std::exchange(press.Held, Part::Nothing);
    if (part != held) {
        return;  // let go elsewhere: the press is undone
    }
    switch (part) {
        case Part::Minimise:
            actions_.Minimise();
            break;
        case Part::Maximise:
            actions_.ToggleMaximised();
            break;
        case Part::Close:
            actions_.CloseWindow();
            break;
        default:
            break;
    }
}

}  // namespace platform::wayland
