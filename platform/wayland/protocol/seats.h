// The compositor's seats and their pointers: every wl_seat the compositor
// offers, its wl_pointer taken and let go as the seat's capabilities change,
// and the pointer's events handed to whoever handles them. The keyboard and
// touch are not asked for: they change nothing in the program.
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
    // The surface the pointer is over, as of its last enter; null after it
    // left. The surface may be gone by the time the pointer leaves it.
    wl_surface* Focus = nullptr;
    std::uint32_t EnterSerial = 0;  // for wl_pointer.set_cursor
    PointerCursor Cursor;
};

// What a pointer's events mean to the window. Positions are in the focused
// surface's coordinates, logical pixels.
class PointerHandler {
  public:
    virtual void Entered(Seat& seat, double x, double y) = 0;
    virtual void Left(Seat& seat) = 0;
    virtual void Moved(Seat& seat, double x, double y) = 0;
    // A button (the kernel's code, BTN_LEFT and so on) pressed or released.
    virtual void Clicked(Seat& seat, std::uint32_t serial, std::uint32_t time, std::uint32_t button,
                         bool pressed) = 0;

  protected:
    ~PointerHandler() = default;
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
    // Lets every seat go, before the connection closes.
    void Clear() { seats_.clear(); }
    // Whoever handles the pointers' events from now on; none drops them.
    void Handle(PointerHandler* handler) { handler_ = handler; }
    PointerHandler* Handler() const { return handler_; }

  private:
    std::vector<std::unique_ptr<Seat>> seats_;
    PointerHandler* handler_ = nullptr;
};

}  // namespace platform::wayland
