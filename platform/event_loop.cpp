// The frame of the event loop and its sleep on the connection and the timer.
#include "platform/event_loop.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <string>

namespace platform {

std::unique_ptr<Timer> EventLoop::CreateTimer(std::chrono::milliseconds interval) {
    return std::make_unique<SlotTimer>(timer_, interval);
}

void EventLoop::Run(EventSource& source, FrameSteps& frame, EventHandler& handler) {
    stopping_ = false;
    frame.Begin();
    const PeriodicTimer* woken = nullptr;  // by the last sleep
    while (true) {
        Handle(source, frame, handler, woken);
        const bool shown = frame.Repaint();
        const std::chrono::milliseconds due = frame.HandOver(shown || stopping_);
        if (stopping_) {
            break;
        }
        woken = Sleep(source, due);
    }
    source.Flush();
}

void EventLoop::Handle(EventSource& source, FrameSteps& frame, EventHandler& handler,
                       const PeriodicTimer* woken) {
    while (!stopping_ && source.DispatchArrived()) {
    }
    if (stopping_) {
        return;
    }
    // A burst of sizes (a drag) is laid out once, at the last.
    frame.ApplySize();
    // The handlers may have let the timer go meanwhile.
    if (!stopping_ && woken != nullptr && woken == timer_.Timer() && woken->Expired()) {
        handler.Timer();
    }
}

const PeriodicTimer* EventLoop::Sleep(EventSource& source, std::chrono::milliseconds limit) {
    if (!source.PrepareToSleep()) {
        return nullptr;
    }
    const PeriodicTimer* timer = timer_.Timer();
    std::array<pollfd, 2> fds{};
    fds[0] = {source.Fd(), POLLIN, 0};
    nfds_t count = 1;
    if (timer != nullptr) {
        fds[count++] = {timer->Fd(), POLLIN, 0};
    }
    if (poll(fds.data(), count, static_cast<int>(limit.count())) < 0) {
        const int error = errno;
        source.Woken(false);
        if (error == EINTR) {
            return nullptr;
        }
        throw Error(std::string("could not wait for events: ") + std::strerror(error));
    }
    source.Woken(fds[0].revents != 0);
    return count == 2 && (fds[1].revents & POLLIN) != 0 ? timer : nullptr;
}

}  // namespace platform
