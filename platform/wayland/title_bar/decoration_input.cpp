// The pointer over the window's parts: cursors, hovering and presses.
#include "platform/wayland/title_bar/decoration_input.h"

#include <algorithm>
#include <linux/input-event-codes.h>
#include <utility>
#include <vector>

namespace platform::wayland {
namespace {

// Every cursor shown over the window, for the theme to load those alone.
std::vector<std::string> Cursors() {
    std::vector<std::string> names;
    for (int part = static_cast<int>(Part::Nothing); part <= static_cast<int>(Part::BottomRight);
         ++part) {
        const std::string name = CursorOf(static_cast<Part>(part));
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace

DecorationInput::DecorationInput(const Connection& connection, WindowActions& actions,
                                 std::string program)
    : theme_(connection, std::move(program), Cursors()), actions_(actions) {}

void DecorationInput::SetSurfaces(wl_surface* content, wl_surface* bar, wl_surface* border) {
    content_ = content;
    bar_ = bar;
    border_ = border;
}

void DecorationInput::SetLayout(const DecorationLayout& layout, int cursorScale) {
    layout_ = layout;
    cursorScale_ = cursorScale;
}

void DecorationInput::PointAt(Seat& seat, double x, double y) {
    // Where the surface's origin lies in the window's coordinates.
    Rect origin;
    if (seat.Focus == content_) {
        origin = layout_.Content;
    } else if (seat.Focus != nullptr && seat.Focus == bar_) {
        origin = layout_.Bar;
    } else if (seat.Focus != nullptr && seat.Focus == border_) {
        origin = layout_.Outline;
    } else {
        hovered_ = Part::Nothing;
        return;
    }
    x_ = x + origin.X;
    y_ = y + origin.Y;
    hovered_ = layout_.At(x_, y_);
    seat.Cursor.Show(theme_, seat.Pointer.get(), seat.EnterSerial, CursorOf(hovered_),
                     cursorScale_);
}

void DecorationInput::Entered(Seat& seat, double x, double y) noexcept { PointAt(seat, x, y); }

void DecorationInput::Left(Seat&) noexcept {
    hovered_ = Part::Nothing;
    pressed_ = Part::Nothing;
}

void DecorationInput::Moved(Seat& seat, double x, double y) noexcept { PointAt(seat, x, y); }

bool DecorationInput::OnWindow(const wl_surface* surface) const {
    return surface != nullptr && (surface == content_ || surface == bar_ || surface == border_);
}

void DecorationInput::Clicked(Seat& seat, std::uint32_t serial, std::uint32_t time,
                              std::uint32_t button, bool pressed) noexcept {
    if (!OnWindow(seat.Focus)) {
        return;
    }
    const Part part = layout_.At(x_, y_);
    if (button == BTN_RIGHT && pressed && part == Part::Title) {
        actions_.ShowMenu(seat, serial, x_, y_);
    } else if (button == BTN_LEFT && pressed) {
        Pressed(seat, serial, time, part);
    } else if (button == BTN_LEFT) {
        Released(part);
    }
}

void DecorationInput::Pressed(Seat& seat, std::uint32_t serial, std::uint32_t time, Part part) {
    const bool doubleClick = doubleClick_.Press(part, time);
    switch (part) {
        case Part::Title:
            if (doubleClick) {
                actions_.ToggleMaximised();
            } else {
                actions_.Move(seat, serial);
            }
            break;
        case Part::Minimise:
        case Part::Maximise:
        case Part::Close:
            pressed_ = part;
            break;
        default:
            if (EdgeOf(part) != ResizeEdge::None) {
                actions_.Resize(seat, serial, EdgeOf(part));
            }
            break;
    }
}

void DecorationInput::Released(Part part) {
    const Part was = std::exchange(pressed_, Part::Nothing);
    if (part != was) {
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
