// When the newest caption is due.
#include "platform/caption_pacer.h"

#include <algorithm>

namespace platform {

CaptionPacer::CaptionPacer(std::size_t maxBytes, Duration period)
    : maxBytes_(maxBytes), period_(std::min(period, kLongestPeriod)) {}

void CaptionPacer::SetPeriod(Duration period) { period_ = std::min(period, kLongestPeriod); }

// Allocates only for text longer than any before it and the room reserved.
bool CaptionPacer::Set(std::string_view text) {
    text = CutAtCharacter(text, maxBytes_);
    if (!newest_) {
        newest_.emplace().reserve(ShownCaption::kReservedBytes);
    } else if (*newest_ == text) {
        return false;
    }
    newest_->assign(text);
    return true;
}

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
    shown_.Change(*newest_);
    handedOver_ = now;
    staleSince_.reset();
    return &shown_.Text();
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
