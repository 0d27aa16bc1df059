// What the seats' pointers and touch screens do over the window, each
// seat's devices kept apart. The pointer shows a cursor over each part and
// lights the button it is over; the content shows the theme's default
// pointer, whoever draws the decorations. With the program's own,
// a press of the primary button or a finger means what DecorationPresses
// says; the pointer's press on the title moves the window at once, its
// secondary button opens the compositor's window menu, and a finger's
// gestures are TouchGesture's.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <wayland-client.h>

#include "platform/wayland/protocol/connection.h"
#include "platform/wayland/protocol/cursor.h"
#include "platform/wayland/protocol/seats.h"
#include "platform/wayland/title_bar/decoration_layout.h"
#include "platform/wayland/title_bar/decoration_presses.h"
#include "platform/wayland/title_bar/touch_gesture.h"

namespace platform::wayland {

class DecorationInput final : public SeatHandler {
  public:
    // program: the program's name, for what the cursor theme says.
    DecorationInput(const Connection& connection, WindowActions& actions, std::string program);
    // The seats' gestures point into it.
    DecorationInput(const DecorationInput&) = delete;
    DecorationInput& operator=(const DecorationInput&) = delete;
    ~DecorationInput() = default;

    // The window's surfaces, each placed by the layout: its own, which spans
    // the geometry, and where the program draws its own decorations the bar
    // and the resize band (null where there is none).
    void SetSurfaces(wl_surface* window, wl_surface* bar, wl_surface* border);
    // The window's parts as laid out now, and the whole scale of the
    // cursors shown over them, whose theme is loaded for that scale as a
    // pointer enters.
    void SetLayout(const DecorationLayout& layout, int cursorScale);
    // The part under the pointer that moved last, for the bar's look.
    Part Hovered() const;
    // A button a finger holds and is on, for the bar's look.
    Part Pressed() const;

    // When the next long press falls due; the window sleeps no longer, and
    // calls Expire as it wakes.
    std::optional<TouchGesture::Clock::time_point> Deadline() const;
    void Expire(TouchGesture::Clock::time_point now) noexcept;

  private:
    // What is kept of each seat's devices.
    struct SeatInput {
        explicit SeatInput(const DecorationInput& input) : Touch(input.layout_, input.presses_) {}
        double X = 0, Y = 0;  // the pointer's last position, in the window's coordinates
        Part Hovered = Part::Nothing;
        Press Pointer;
        TouchGesture Touch;
    };

    void Entered(Seat& seat, double x, double y) noexcept override;
    void Left(Seat& seat) noexcept override;
    void Moved(Seat& seat, double x, double y) noexcept override;
    void Clicked(Seat& seat, std::uint32_t serial, std::uint32_t time, std::uint32_t button,
                 bool pressed) noexcept override;
    void TouchDown(Seat& seat, std::uint32_t serial, std::uint32_t time, wl_surface* surface,
                   std::int32_t id, double x, double y) noexcept override;
    void TouchMotion(Seat& seat, std::int32_t id, double x, double y) noexcept override;
    void TouchUp(Seat& seat, std::int32_t id) noexcept override;
    void TouchCancel(Seat& seat) noexcept override;
    void SeatGone(Seat& seat) noexcept override;

    SeatInput& Of(Seat& seat);
    // The corner of the surface in the window's coordinates; none for a
    // surface that is not the window's.
    std::optional<TouchGesture::Point> OriginOf(const wl_surface* surface) const;
    // Takes the position on the seat's focused surface as the window's and
    // shows the cursor of the part there.
    void PointAt(Seat& seat, double x, double y);

    CursorTheme theme_;
    DecorationPresses presses_;
    wl_surface* window_ = nullptr;
    wl_surface* bar_ = nullptr;
    wl_surface* border_ = nullptr;
    DecorationLayout layout_;
    int cursorScale_ = 1;
    std::map<Seat*, SeatInput> seats_;
    Seat* hovering_ = nullptr;  // the seat whose pointer moved last
};

}  // namespace platform::wayland
