// The seats' devices over the window's parts: cursors, hovering, presses
// and touches.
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
    : theme_(connection, std::move(program), Cursors()), presses_(actions) {}

void DecorationInput::SetSurfaces(wl_surface* window, wl_surface* bar, wl_surface* border) {
    window_ = window;
    bar_ = bar;
    border_ = border;
}

void DecorationInput::SetLayout(const DecorationLayout& layout, int cursorScale) {
    layout_ = layout;
    cursorScale_ = cursorScale;
}

DecorationInput::SeatInput& DecorationInput::Of(Seat& seat) {
    return seats_.try_emplace(&seat, *this).first->second;
}

std::optional<TouchGesture::Point> DecorationInput::OriginOf(const wl_surface* surface) const {
    Rect origin;
    if (surface == nullptr) {
        return std::nullopt;
    }
    if (surface == window_) {
        origin = layout_.Geometry;
    } else if (surface == bar_) {
        origin = layout_.Bar;
    } else if (surface == border_) {
        origin = layout_.Outline;
    } else {
        return std::nullopt;
    }
    return TouchGesture::Point{static_cast<double>(origin.X), static_cast<double>(origin.Y)};
}

// ---- The pointer -------------------------------------------------------------

void DecorationInput::PointAt(Seat& seat, double x, double y) {
    SeatInput& input = Of(seat);
    hovering_ = &seat;
    const std::optional<TouchGesture::Point> origin = OriginOf(seat.Focus);
    if (!origin) {
        input.Hovered = Part::Nothing;
        return;
    }
    input.X = x + origin->X;
    input.Y = y + origin->Y;
    input.Hovered = layout_.At(input.X, input.Y);
    seat.Cursor.Show(theme_, seat.Pointer.get(), seat.EnterSerial, CursorOf(input.Hovered),
                     cursorScale_);
}

void DecorationInput::Entered(Seat& seat, double x, double y) noexcept { PointAt(seat, x, y); }

void DecorationInput::Left(Seat& seat) noexcept {
    SeatInput& input = Of(seat);
    input.Hovered = Part::Nothing;
    input.Pointer.Held = Part::Nothing;
}

void DecorationInput::Moved(Seat& seat, double x, double y) noexcept { PointAt(seat, x, y); }

void DecorationInput::Clicked(Seat& seat, std::uint32_t serial, std::uint32_t time,
                              std::uint32_t button, bool pressed) noexcept {
    if (!OriginOf(seat.Focus)) {
        return;
    }
    SeatInput& input = Of(seat);
    const Part part = layout_.At(input.X, input.Y);
    if (button == BTN_RIGHT && pressed) {
        presses_.Menu(seat, serial, input.X, input.Y, part);
    } else if (button == BTN_LEFT && pressed) {
        presses_.Down(seat, serial, time, part, input.Pointer);
        presses_.Drag(seat, input.Pointer);  // the title moves at once
    } else if (button == BTN_LEFT) {
        presses_.Release(part, input.Pointer);
    }
}

Part DecorationInput::Hovered() const {
    const auto hovering = seats_.find(hovering_);
    return hovering != seats_.end() ? hovering->second.Hovered : Part::Nothing;
}

// ---- Touch -----------------------------------------------------------------

void DecorationInput::TouchDown(Seat& seat, std::uint32_t serial, std::uint32_t time,
                                wl_surface* surface, std::int32_t id, double x, double y) noexcept {
    if (const std::optional<TouchGesture::Point> origin = OriginOf(surface)) {
        Of(seat).Touch.Down(seat, serial, time, id, *origin, {x, y}, TouchGesture::Clock::now());
    }
}

void DecorationInput::TouchMotion(Seat& seat, std::int32_t id, double x, double y) noexcept {
    Of(seat).Touch.Motion(seat, id, {x, y});
}

void DecorationInput::TouchUp(Seat& seat, std::int32_t id) noexcept { Of(seat).Touch.Up(id); }

void DecorationInput::TouchCancel(Seat& seat) noexcept { Of(seat).Touch.Cancel(); }

Part DecorationInput::Pressed() const {
    for (const auto& [seat, input] : seats_) {
        if (const Part pressed = input.Touch.Pressed(); pressed != Part::Nothing) {
            return pressed;
        }
    }
    return Part::Nothing;
}

std::optional<TouchGesture::Clock::time_point> DecorationInput::Deadline() const {
    std::optional<TouchGesture::Clock::time_point> first;
    for (const auto& [seat, input] : seats_) {
        const std::optional<TouchGesture::Clock::time_point> due = input.Touch.Deadline();
        if (due && (!first || *due < *first)) {
            first = due;
        }
    }
    return first;
}

void DecorationInput::Expire(TouchGesture::Clock::time_point now) noexcept {
    for (auto& [seat, input] : seats_) {
        input.Touch.Expire(*seat, now);
    }
}

// ---- The seats -------------------------------------------------------------

void DecorationInput::SeatGone(Seat& seat) noexcept {
    seats_.erase(&seat);
    if (hovering_ == &seat) {
        hovering_ = nullptr;
    }
}

}  // namespace platform::wayland
