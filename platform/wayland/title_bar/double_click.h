// Which presses on the title bar make a double click (or a double tap),
// from the times wl_pointer.button or wl_touch.down give them: pure, so that
// it is tested without a seat.
#pragma once

#include <cstdint>

#include "platform/wayland/title_bar/decoration_layout.h"

namespace platform::wayland {

class DoubleClick {
  public:
    // A press of the primary button or a finger on the part at the time
    // (milliseconds on the compositor's clock, which wraps): true when it
    // completes a double click, the second press on the same part soon
    // after the first. The press after a double click starts a new one.
    bool Press(Part part, std::uint32_t milliseconds);

  private:
    bool pending_ = false;  // a first press waits for its second
    Part part_ = Part::Nothing;
    std::uint32_t time_ = 0;
};

}  // namespace platform::wayland
