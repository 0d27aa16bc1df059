// When the newest caption is due.
#include "platform/caption_pacer.h"

#include <algorithm>

namespace platform {

CaptionPacer::CaptionPacer(std::size_t maxBytes, Duration period)
    : newest_(maxBytes), handed_(maxBytes), period_(period) {}

const std::string* CaptionPacer::Take(TimePoint now, bool frame) {
    if (!Waiting() || (!frame && Wait(now) != Duration::zero())) {
        return nullptr;
    }
    handed_.Change(newest_.Text());
    handedOver_ = now;
    return &handed_.Text();
}

std::optional<CaptionPacer::Duration> CaptionPacer::Wait(TimePoint now) const {
    if (!Waiting()) {
        return std::nullopt;
    }
    if (!handedOver_) {
        return Duration::zero();
    }
    return std::max(Duration::zero(), *handedOver_ + period_ - now);
}

}  // namespace platform
