// The compositor's seats, their pointers and touch screens: every wl_seat
// the compositor offers, its wl_pointer and wl_touch taken and let go as the
// seat's capabilities change, and their events handed to whoever handles
// them. The keyboard is not asked for: it changes nothing in the program.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include <wayland-client.h>

#include "platform/wayland/protocol/cursor.h"
#include "platform/wayland/protocol/proxy.h"

namespace platform::wayland {

class Seats;

struct Seat {
    Seats* Owner = nullptr;
    std::uint32_t Name = 0;  // of the global
    Owned<wl_seat> Proxy;
    Owned<wl_pointer> Pointer;
    Owned<wl_touch> Touch;
    // The surface the pointer is over, as of its last enter; null after it
    // left. The surface may be gone by the time the pointer leaves it.
    wl_surface* Focus = nullptr;
    std::uint32_t EnterSerial = 0;  // for wl_pointer.set_cursor
    PointerCursor Cursor;
};

// What a pointer's events mean to the window. Positions are in the focused
// surface's coordinates, logical pixels. Called from libwayland's
// callbacks, as the events are dispatched: nothing may throw through them.
class PointerHandler {
  public:
    virtual void Entered(Seat& seat, double x, double y) noexcept = 0;
    virtual void Left(Seat& seat) noexcept = 0;
    virtual void Moved(Seat& seat, double x, double y) noexcept = 0;
    // A button (the kernel's code, BTN_LEFT and so on) pressed or released.
    virtual void Clicked(Seat& seat, std::uint32_t serial, std::uint32_t time, std::uint32_t button,
                         bool pressed) noexcept = 0;

  protected:
    ~PointerHandler() = default;
};

// What a touch screen's events mean to the window. Each point is known by
// its id from down to up; positions are in the coordinates of the surface
// the point went down on, logical pixels. Called from libwayland's
// callbacks: nothing may throw through them.
class TouchHandler {
  public:
    virtual void TouchDown(Seat& seat, std::uint32_t serial, std::uint32_t time,
                           wl_surface* surface, std::int32_t id, double x, double y) noexcept = 0;
    virtual void TouchMotion(Seat& seat, std::int32_t id, double x, double y) noexcept = 0;
    virtual void TouchUp(Seat& seat, std::int32_t id) noexcept = 0;
    // The compositor took the points over (wl_touch.cancel), or the seat
    // lost its touch screen or went: every point is gone, with no action.
    virtual void TouchCancel(Seat& seat) noexcept = 0;

  protected:
    ~TouchHandler() = default;
};

// Everything a seat's devices tell the window, and the seat's end: a seat
// the compositor removed has left and cancelled first, and whatever was
// kept of it goes with it.
class SeatHandler : public PointerHandler, public TouchHandler {
  public:
    virtual void SeatGone(Seat& seat) noexcept = 0;

  protected:
    ~SeatHandler() = default;
};

class Seats {
  public:
    Seats() = default;
    Seats(const Seats&) = delete;
    Seats& operator=(const Seats&) = delete;
    ~Seats() = default;

    void Add(wl_registry* registry, std::uint32_t name, std::uint32_t version);
    // The compositor removed the global; false when it was no seat.
    bool Remove(std::uint32_t name);
    // Whoever handles the devices' events from now on (SeatHandling); none
    // drops them.
    void Handle(SeatHandler* handler) { handler_ = handler; }
    SeatHandler* Handler() const { return handler_; }

  private:
    std::vector<std::unique_ptr<Seat>> seats_;
    SeatHandler* handler_ = nullptr;
};

// The devices' events go to a handler while this lives; they are dropped
// before and after.
class SeatHandling {
  public:
    SeatHandling(Seats& seats, SeatHandler& handler) : seats_(seats) { seats_.Handle(&handler); }
    SeatHandling(const SeatHandling&) = delete;
    SeatHandling& operator=(const SeatHandling&) = delete;
    ~SeatHandling() { seats_.Handle(nullptr); }

  private:
    Seats& seats_;
};

}  // namespace platform::wayland
