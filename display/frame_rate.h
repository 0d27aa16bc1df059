// The frame-rate caption: "fps:" and the rate with one decimal.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/number_format.h"

namespace display {

using CaptionBuffer = std::array<char, 64>;

// The caption for a frame that ended at now (seconds), after the frame that
// ended at lastTime. The first frame, with no frame before it, shows a rate
// of 0: its interval reaches back to the clock's start, which lies long
// before the window opened. Empty when no time has passed, where the rate
// would divide by zero. Writes into out and allocates nothing.
std::string_view FrameRateCaption(std::optional<double> lastTime, double now,
                                  const platform::NumberFormat& format, CaptionBuffer& out);

}  // namespace display
