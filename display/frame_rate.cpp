#include "display/frame_rate.h"

#include <algorithm>
#include <span>

namespace display {

std::string_view FrameRateCaption(std::optional<double> lastTime, double now,
                                  const platform::NumberFormat& format, CaptionBuffer& out) {
    if (lastTime && now == *lastTime) {
        return {};
    }
    const float rate = lastTime ? 1.0F / static_cast<float>(now - *lastTime) : 0.0F;
    constexpr std::string_view kPrefix = "fps:";
    std::copy(kPrefix.begin(), kPrefix.end(), out.begin());
    const std::string_view number = format.OneDecimal(rate, std::span(out).subspan(kPrefix.size()));
    return {out.data(), kPrefix.size() + number.size()};
}

}  // namespace display
