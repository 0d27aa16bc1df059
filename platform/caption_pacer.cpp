// When the newest caption is due.
#include "platform/caption_pacer.h"

#include <algorithm>

namespace platform {

// The copy handed over gets the room the newest text has, so that copying
// it allocates only when the newest outgrew that room.
CaptionPacer::CaptionPacer(std::size_t maxBytes, Duration period)
    : period_(std::min(period, kLongestPeriod)), newest_(maxBytes) {
    handed_.reserve(newest_.Text().capacity());
}

void CaptionPacer::SetPeriod(Duration period) { period_ = std::min(period, kLongestPeriod); }

bool CaptionPacer::Set(std::string_view text) { return newest_.Change(text); }

const std::string* CaptionPacer::Take(TimePoint now, bool frame) {
    if (!Waiting()) {
        staleSince_.reset();  // back to the text shown, or nothing set
        return nullptr;
    }
    if (!staleSince_) {
        staleSince_ = now;
    }
    if (!frame && handedOver_ && now < *handedOver_ + period_) {
        return nullptr;
    }
    handed_.assign(newest_.Text());
    handedOver_ = now;
    staleSince_.reset();
    return &handed_;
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
