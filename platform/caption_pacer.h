// The pace at which a window hands its caption to the window system. The
// caption may change on every frame, and every change makes whoever draws
// the title bar (a window manager and the X server for it, a compositor)
// draw it again; the screen shows at most one caption a refresh. So the
// window keeps the newest text and hands it over at most once a period,
// and at the latest one period after the text shown became stale: the
// caption shown is never more than a period behind and never sticks on an
// older text. A frame the window system asked for carries the newest text
// at once, whatever the period. Identical text is never handed over twice
// in a row.
//
// The hand-over waits for the loop's next pass after a period (the next
// frame, as a rule) rather than for the period's end, so that the pace
// costs the loop no wake-ups of its own while frames come more often than
// periods; a wake-up at the latest moment is only for when they stop.
//
// Plain logic on the times it is given: the window's event loop drives it
// once a pass, sleeping at most until Wait says the newest text is due.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shown_caption.h"

namespace platform {

class CaptionPacer {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    // The longest period kept, whatever the window system says: screens
    // refresh many times a second, and a period taken from a mode no screen
    // has (a broken EDID, a hostile client) would leave the caption stale
    // for minutes.
    static constexpr Duration kLongestPeriod = std::chrono::seconds(1);

    // Text longer than maxBytes is kept cut to them, at a character of UTF-8.
    CaptionPacer(std::size_t maxBytes, Duration period);

    // From the next hand-over on.
    void SetPeriod(Duration period);
    // As kept, within kLongestPeriod.
    Duration Period() const { return period_; }

    // Keeps text, as cut, as the newest caption, to be handed over by a
    // later Take; true when it differs from the newest before (always the
    // first time).
    bool Set(std::string_view text);
    // Empty before the first Set.
    std::string_view Newest() const { return newest_.Text(); }

    // The loop's pass at now: the newest text when it is to be handed over
    // now, which it then is: when it differs from the text handed over last
    // (or none was), and a period has passed since that hand-over or the
    // window system is about to show a frame it asked for. Null when
    // nothing is due.
    const std::string* Take(TimePoint now, bool frame);
    // How long until the newest text must be handed over, frame or not:
    // one period after the pass that found the text shown stale. None when
    // nothing waits.
    std::optional<Duration> Wait(TimePoint now) const;

  private:
    bool Waiting() const { return newest_.Any() && (!handedOver_ || newest_.Text() != handed_); }

    Duration period_;
    ShownCaption newest_;                  // as cut
    std::string handed_;                   // what the window system was handed last
    std::optional<TimePoint> handedOver_;  // when
    std::optional<TimePoint> staleSince_;  // the text handed over last, once another waits
};

}  // namespace platform
