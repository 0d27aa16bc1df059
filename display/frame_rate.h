// The frame-rate caption: "fps:" and the rate with one decimal.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/number_format.h"

namespace display {

using CaptionBuffer = std::array<char, 64>;

// The caption for a frame that ended at now (seconds), after the frame that
// ended at lastTime. Empty when there is no rate to show: on the first frame,
// which has no frame before it, and when no time has passed, where the rate
// would divide by zero. Writes into out and allocates nothing.
std::string_view FrameRateCaption(std::optional<double> lastTime, double now,
                                  const platform::NumberFormat& format, CaptionBuffer& out);

}  // namespace display
