// Binding seats, taking their pointers and touch screens and passing their
// events on.
#include "platform/wayland/protocol/seats.h"

#include <algorithm>

namespace platform::wayland {
namespace {

// Version 5 has wl_pointer.frame and the release requests; the program reads
// no event that later versions add.
constexpr std::uint32_t kSeatVersion = 5;

SeatHandler* HandlerOf(void* data) { return static_cast<Seat*>(data)->Owner->Handler(); }

void Enter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
           wl_fixed_t y) noexcept {
    auto* seat = static_cast<Seat*>(data);
    seat->Focus = surface;
    seat->EnterSerial = serial;
    if (SeatHandler* handler = HandlerOf(data)) {
        handler->Entered(*seat, wl_fixed_to_double(x), wl_fixed_to_double(y));
    }
}
void Leave(void* data, wl_pointer*, std::uint32_t, wl_surface*) noexcept {
    auto* seat = static_cast<Seat*>(data);
    if (SeatHandler* handler = HandlerOf(data)) {
        handler->Left(*seat);
    }
    seat->Focus = nullptr;
}
void Motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) noexcept {
    auto* seat = static_cast<Seat*>(data);
    if (SeatHandler* handler = HandlerOf(data); handler != nullptr && seat->Focus != nullptr) {
        handler->Moved(*seat, wl_fixed_to_double(x), wl_fixed_to_double(y));
    }
}
void Button(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time, std::uint32_t button,
            std::uint32_t state) noexcept {
    auto* seat = static_cast<Seat*>(data);
    if (SeatHandler* handler = HandlerOf(data); handler != nullptr && seat->Focus != nullptr) {
        handler->Clicked(*seat, serial, time, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
    }
}
void Axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void Frame(void*, wl_pointer*) {}
void AxisSource(void*, wl_pointer*, std::uint32_t) {}
void AxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void AxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void AxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

constexpr wl_pointer_listener kPointerListener{
    Enter, Leave, Motion, Button, Axis, Frame, AxisSource, AxisStop, AxisDiscrete, AxisValue120};

void TouchDown(void* data, wl_touch*, std::uint32_t serial, std::uint32_t time, wl_surface* surface,
               std::int32_t id, wl_fixed_t x, wl_fixed_t y) noexcept {
    // The surface is null when the client destroyed it meanwhile.
    if (SeatHandler* handler = HandlerOf(data); handler != nullptr && surface != nullptr) {
        handler->TouchDown(*static_cast<Seat*>(data), serial, time, surface, id,
                           wl_fixed_to_double(x), wl_fixed_to_double(y));
    }
}
void TouchUp(void* data, wl_touch*, std::uint32_t, std::uint32_t, std::int32_t id) noexcept {
    if (SeatHandler* handler = HandlerOf(data)) {
        handler->TouchUp(*static_cast<Seat*>(data), id);
    }
}
void TouchMotion(void* data, wl_touch*, std::uint32_t, std::int32_t id, wl_fixed_t x,
                 wl_fixed_t y) noexcept {
    if (SeatHandler* handler = HandlerOf(data)) {
        handler->TouchMotion(*static_cast<Seat*>(data), id, wl_fixed_to_double(x),
                             wl_fixed_to_double(y));
    }
}
void TouchFrame(void*, wl_touch*) {}
void TouchCancel(void* data, wl_touch*) noexcept {
    if (SeatHandler* handler = HandlerOf(data)) {
        handler->TouchCancel(*static_cast<Seat*>(data));
    }
}
void TouchShape(void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {}
void TouchOrientation(void*, wl_touch*, std::int32_t, wl_fixed_t) {}

constexpr wl_touch_listener kTouchListener{TouchDown,   TouchUp,    TouchMotion,     TouchFrame,
                                           TouchCancel, TouchShape, TouchOrientation};

// The seat's pointer taken or let go; one let go leaves its surface first.
void UpdatePointer(Seat& seat, wl_seat* proxy, bool has) {
    if (has && !seat.Pointer) {
        seat.Pointer.reset(wl_seat_get_pointer(proxy));
        wl_pointer_add_listener(seat.Pointer.get(), &kPointerListener, &seat);
    } else if (!has && seat.Pointer) {
        if (seat.Focus != nullptr) {
            if (SeatHandler* handler = seat.Owner->Handler()) {
                handler->Left(seat);
            }
            seat.Focus = nullptr;
        }
        seat.Pointer.reset();
    }
}

// Likewise the touch screen; its points are cancelled as it goes.
void UpdateTouch(Seat& seat, wl_seat* proxy, bool has) {
    if (has && !seat.Touch) {
        seat.Touch.reset(wl_seat_get_touch(proxy));
        wl_touch_add_listener(seat.Touch.get(), &kTouchListener, &seat);
    } else if (!has && seat.Touch) {
        if (SeatHandler* handler = seat.Owner->Handler()) {
            handler->TouchCancel(seat);
        }
        seat.Touch.reset();
    }
}

void Capabilities(void* data, wl_seat* proxy, std::uint32_t capabilities) noexcept {
    auto* seat = static_cast<Seat*>(data);
    UpdatePointer(*seat, proxy, (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0);
    UpdateTouch(*seat, proxy, (capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0);
}
void SeatName(void*, wl_seat*, const char*) {}

constexpr wl_seat_listener kSeatListener{Capabilities, SeatName};

}  // namespace

void Seats::Add(wl_registry* registry, std::uint32_t name, std::uint32_t version) {
    auto seat = std::make_unique<Seat>();
    seat->Owner = this;
    seat->Name = name;
    seat->Proxy.reset(static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion))));
    wl_seat_add_listener(seat->Proxy.get(), &kSeatListener, seat.get());
    seats_.push_back(std::move(seat));
}

bool Seats::Remove(std::uint32_t name) {
    return std::erase_if(seats_, [&](const auto& seat) {
               if (seat->Name != name) {
                   return false;
               }
               if (handler_ != nullptr) {
                   if (seat->Focus != nullptr) {
                       handler_->Left(*seat);
                   }
                   handler_->TouchCancel(*seat);
                   handler_->SeatGone(*seat);
               }
               return true;
           }) > 0;
}

}  // namespace platform::wayland
