// The least a frame can cost on Wayland, to measure the program's frame
// against on the same compositor: a wake-up of a 10 ms timer that changes
// one pixel, and, when the compositor's frame callback allows, that pixel
// damaged and committed, with the next frame callback asked for.
#pragma once

#include <functional>
#include <memory>

namespace bench {

class MinimalWaylandFrame {
  public:
    // Its own connection to the compositor that WAYLAND_DISPLAY names and a
    // small top-level window there, shown before this returns; it comes
    // above the windows shown before it.
    MinimalWaylandFrame();
    MinimalWaylandFrame(const MinimalWaylandFrame&) = delete;
    MinimalWaylandFrame& operator=(const MinimalWaylandFrame&) = delete;
    ~MinimalWaylandFrame();

    // Runs frames frames; at the start of each tick, and once more at the
    // tick after the last, calls beforeFrame with the frame's number.
    void Run(int frames, const std::function<void(int)>& beforeFrame);

    struct Client;  // the connection and its objects

  private:
    std::unique_ptr<Client> client_;
};

}  // namespace bench
