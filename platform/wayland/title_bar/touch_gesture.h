// One seat's touch screen on the window: the first finger down acts, and
// the fingers that follow are ignored until it is lifted. A tap on a button
// presses it, as a click does; on the title a drag moves the window, a
// double tap toggles maximised and a long press without dragging opens the
// window menu where the finger is; on the resize band a touch resizes. A
// touch shows no hover and sets no cursor; a button under the finger shows
// pressed. The long press falls due on the program's own clock: the window
// asks Deadline for its sleep and calls Expire as it wakes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/wayland/protocol/seats.h"
#include "platform/wayland/title_bar/decoration_layout.h"
#include "platform/wayland/title_bar/decoration_presses.h"

namespace platform::wayland {

class TouchGesture {
  public:
    using Clock = std::chrono::steady_clock;

    // A position in the window's coordinates (see decoration_layout.h).
    struct Point {
        double X = 0, Y = 0;
    };

    // Over the window's parts as laid out now, and what a press on them
    // means; both outlive the gesture.
    TouchGesture(const DecorationLayout& layout, const DecorationPresses& presses)
        : layout_(&layout), presses_(&presses) {}

    // A finger down at a position on a surface whose origin is at origin,
    // at the compositor's time and the program's now.
    void Down(Seat& seat, std::uint32_t serial, std::uint32_t time, std::int32_t id, Point origin,
              Point at, Clock::time_point now);
    // The finger with the id moved to a position on the surface it went
    // down on.
    void Motion(Seat& seat, std::int32_t id, Point at);
    void Up(std::int32_t id);
    // Every finger gone, with no action.
    void Cancel();

    // When the finger held on the title becomes a long press.
    std::optional<Clock::time_point> Deadline() const;
    void Expire(Seat& seat, Clock::time_point now);
    // The button the finger holds and is on; Part::Nothing otherwise.
    Part Pressed() const;

  private:
    const DecorationLayout* layout_;
    const DecorationPresses* presses_;
    std::optional<std::int32_t> id_;  // the finger that acts, while down
    Point origin_;                    // of its surface
    Point start_;                     // where it went down
    Part over_ = Part::Nothing;       // where it is now
    Press press_;
    Clock::time_point longPress_;  // while the title is held
};

}  // namespace platform::wayland
