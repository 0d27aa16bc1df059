// The least a frame can cost on X, to measure the program's frame against on
// the same server: a wake-up of a 10 ms timer, one request drawing a single
// pixel, and a flush.
#pragma once

#include <functional>
#include <string>

#include <xcb/xcb.h>

#include "platform/file_descriptor.h"

namespace bench {

class MinimalXFrame {
  public:
    // Its own connection and a small window in the bottom-right corner of
    // the screen, above everything mapped before it.
    explicit MinimalXFrame(const std::string& display);
    MinimalXFrame(const MinimalXFrame&) = delete;
    MinimalXFrame& operator=(const MinimalXFrame&) = delete;
    ~MinimalXFrame();

    // Runs frames frames; at the start of each tick, and once more at the
    // tick after the last, calls beforeFrame with the frame's number.
    void Run(int frames, const std::function<void(int)>& beforeFrame);

  private:
    xcb_connection_t* connection_;
    xcb_window_t window_ = XCB_NONE;
    xcb_gcontext_t gc_ = XCB_NONE;
    platform::FileDescriptor timer_;
};

}  // namespace bench
