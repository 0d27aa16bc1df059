// The caption a window shows, kept so that a window system sends a caption
// only when the text changes: a window manager redraws the title bar on every
// change, also to the same text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace platform {

class ShownCaption {
  public:
    // Text longer than maxBytes is kept cut to them, at a character of UTF-8.
    explicit ShownCaption(std::size_t maxBytes = std::string::npos) : maxBytes_(maxBytes) {
        text_.reserve(kReservedBytes);
    }

    // Whether text must be sent: true the first time and whenever it differs
    // (as cut) from the text of the last call, which it then becomes.
    // Allocates only for text longer than any before it and kReservedBytes.
    bool Change(std::string_view text) {
        text = CutAtCharacter(text, maxBytes_);
        if (shown_ && text == text_) {
            return false;
        }
        text_.assign(text);
        shown_ = true;
        return true;
    }

    // The text of the last call that changed it, as cut; empty before the
    // first.
    const std::string& Text() const { return text_; }
    // Whether Change was called: a text was given, if only an empty one.
    bool Any() const { return shown_; }

  private:
    static constexpr std::size_t kReservedBytes = 256;  // a long title, in UTF-8

    std::size_t maxBytes_;
    std::string text_;
    bool shown_ = false;
};

}  // namespace platform
