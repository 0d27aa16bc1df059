// The caption a window shows, kept by a window system's backend so that it
// sends a caption only when the text changes: a window manager redraws the
// title bar on every change, also to the same text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class ShownCaption {
  public:
    ShownCaption() { text_.reserve(kReservedBytes); }

    // Whether text must be sent: true the first time and whenever it differs
    // from the text of the last call, which it then becomes. Allocates only
    // for text longer than any before it and kReservedBytes.
    bool Change(std::string_view text) {
        if (shown_ && text == text_) {
            return false;
        }
        text_.assign(text);
        shown_ = true;
        return true;
    }

    // The text of the last call that changed it.
    const std::string& Text() const { return text_; }

  private:
    static constexpr std::size_t kReservedBytes = 256;  // a long title, in UTF-8
    std::string text_;
    bool shown_ = false;
};

}  // namespace platform
