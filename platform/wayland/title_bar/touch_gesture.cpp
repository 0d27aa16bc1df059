// A finger's taps, drags and long presses on the window.
#include "platform/wayland/title_bar/touch_gesture.h"

#include "platform/wayland/title_bar/decoration_settings.h"

namespace platform::wayland {
namespace {

bool Strayed(TouchGesture::Point from, TouchGesture::Point to) {
    const double dx = to.X - from.X;
    const double dy = to.Y - from.Y;
    return dx * dx + dy * dy > decoration::kTouchSlop * decoration::kTouchSlop;
}

}  // namespace

void TouchGesture::Down(Seat& seat, std::uint32_t serial, std::uint32_t time, std::int32_t id,
                        Point origin, Point at, Clock::time_point now) {
    if (id_) {
        return;  // another finger acts
    }
    id_ = id;
    origin_ = origin;
    start_ = {origin.X + at.X, origin.Y + at.Y};
    over_ = layout_->At(start_.X, start_.Y);
    longPress_ = now + decoration::kLongPress;
    presses_->Down(seat, serial, time, over_, press_);
}

void TouchGesture::Motion(Seat& seat, std::int32_t id, Point at) {
    if (id_ != id) {
        return;
    }
    const Point now{origin_.X + at.X, origin_.Y + at.Y};
    over_ = layout_->At(now.X, now.Y);
    if (press_.Held == Part::Title && Strayed(start_, now)) {
        presses_->Drag(seat, press_);
    }
}

void TouchGesture::Up(std::int32_t id) {
    if (id_ != id) {
        return;
    }
    id_.reset();
    presses_->Release(over_, press_);
}

void TouchGesture::Cancel() {
    id_.reset();
    press_.Held = Part::Nothing;
}

std::optional<TouchGesture::Clock::time_point> TouchGesture::Deadline() const {
    if (press_.Held != Part::Title) {
        return std::nullopt;
    }
    return longPress_;
}

void TouchGesture::Expire(Seat& seat, Clock::time_point now) {
    if (press_.Held != Part::Title || now < longPress_) {
        return;
    }
    press_.Held = Part::Nothing;
    presses_->Menu(seat, press_.Serial, start_.X, start_.Y, Part::Title);
}

Part TouchGesture::Pressed() const {
    const bool button = press_.Held == Part::Minimise || press_.Held == Part::Maximise ||
                        press_.Held == Part::Close;
    return button && over_ == press_.Held ? over_ : Part::Nothing;
}

}  // namespace platform::wayland
