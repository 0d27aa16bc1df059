// Double clicks by time and part.
#include "platform/wayland/title_bar/double_click.h"

#include "platform/wayland/title_bar/decoration_settings.h"

namespace platform::wayland {

bool DoubleClick::Press(Part part, std::uint32_t milliseconds) {
    // Unsigned, so that the difference holds across the clock's wrap.
    const std::uint32_t since = milliseconds - time_;
    const bool second = pending_ && part == part_ && since <= decoration::kDoubleClickMilliseconds;
    pending_ = !second;
    part_ = part;
    time_ = milliseconds;
    return second;
}

}  // namespace platform::wayland
