// When the newest caption is due.
#include "platform/caption_pacer.h"

#include <algorithm>

namespace platform {

CaptionPacer::CaptionPacer(std::size_t maxBytes, Duration period)
    : newest_(maxBytes), handed_(maxBytes), period_(period) {}

bool CaptionPacer::Set(std::string_view text, TimePoint now) {
    set_ = true;
    if (!newest_.Change(text)) {
        return false;
    }
    if (!Waiting()) {
        staleSince_.reset();  // back to the text shown
    } else if (!staleSince_) {
        staleSince_ = now;
    }
    return true;
}

const std::string* CaptionPacer::Take(TimePoint now, bool frame) {
    if (!Waiting() || (!frame && handedOver_ && now < *handedOver_ + period_)) {
        return nullptr;
    }
    handed_.Change(newest_.Text());
    handedOver_ = now;
    staleSince_.reset();
    return &handed_.Text();
}

std::optional<CaptionPacer::Duration> CaptionPacer::Wait(TimePoint now) const {
    if (!Waiting()) {
        return std::nullopt;
    }
    if (!handedOver_ || !staleSince_) {
        return Duration::zero();
    }
    return std::max(Duration::zero(), *staleSince_ + period_ - now);
}

}  // namespace platform
