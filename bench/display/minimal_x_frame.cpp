// The minimal frame's loop is shaped like the program's own: one poll on the
// connection and the timer, the timer read, the drawing, a flush.
#include "bench/display/minimal_x_frame.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <sys/timerfd.h>
#include <unistd.h>

namespace bench {
namespace {
// Opens a private X connection with a tiny window and draws one pixel per timer tick, as a floor
// for the cost of a frame. The constructor makes the window, the graphics context and a timer that
// is not yet armed. Run arms that timer, counts ticks through a single poll loop and disarms it on
// leaving, so one object can serve several runs in turn.
constexpr std::chrono::nanoseconds kInterval = std::chrono::milliseconds(10);
constexpr int kSide = 8;  // pixels of the window
}  // namespace

MinimalXFrame::MinimalXFrame(const std::string& display)
    : connection_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to " + display);
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const std::uint32_t values[] = {screen->black_pixel, 1 /* override redirect */};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root,
                      static_cast<std::int16_t>(screen->width_in_pixels - kSide),
                      static_cast<std::int16_t>(screen->height_in_pixels - kSide), kSide, kSide, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    gc_ = xcb_generate_id(connection_);
    const std::uint32_t gcValues[] = {screen->white_pixel, 0 /* no graphics exposures */};
    xcb_create_gc(connection_, gc_, window_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES,
                  gcValues);
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
    timer_ = platform::FileDescriptor(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!timer_.Valid()) {
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot create a timer");
    }
}

MinimalXFrame::~MinimalXFrame() {
    xcb_disconnect(connection_);  // the server frees the window and the GC
}

void MinimalXFrame::Run(int frames, const std::function<void(int)>& beforeFrame) {
    const itimerspec ticks{{0, kInterval.count()}, {0, kInterval.count()}};
    timerfd_settime(timer_.Get(), 0, &ticks, nullptr);
    std::array<pollfd, 2> fds{
        {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {timer_.Get(), POLLIN, 0}}};
    for (int frame = 0; frame <= frames;) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            continue;
        }
        if (fds[0].revents != 0) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                std::free(event);
            }
        }
        std::uint64_t expirations = 0;
        if ((fds[1].revents & POLLIN) == 0 ||
            read(timer_.Get(), &expirations, sizeof expirations) != sizeof expirations) {
            continue;
        }
        beforeFrame(frame);
        if (frame++ == frames) {
            break;
        }
        const xcb_point_t point{static_cast<std::int16_t>(frame % kSide), 0};
        xcb_poly_point(connection_, XCB_COORD_MODE_ORIGIN, window_, gc_, 1, &point);
        xcb_flush(connection_);
    }
    const itimerspec stop{};
    timerfd_settime(timer_.Get(), 0, &stop, nullptr);
}

}  // namespace bench
