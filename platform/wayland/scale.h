// The scale a window's surface is drawn at: the outputs it is on with their
// scales, or the fractional scale the compositor prefers for it.
#pragma once

#include <cstdint>
#include <vector>
#include <wayland-client.h>

#include "platform/wayland/images/device_scale.h"
#include "platform/wayland/protocol/connection.h"
#include "platform/wayland/protocol/proxy.h"

namespace platform::wayland {

class SurfaceScale {
  public:
    // Scales are kept in 120ths, as wp_fractional_scale_v1 gives them.
    static constexpr int kUnit = kScaleUnit;

    // Listens to the surface for the outputs it enters and leaves and, where
    // the compositor offers fractional scales and a viewporter to show them,
    // for the scale it prefers.
    SurfaceScale(Connection& connection, wl_surface* surface);
    SurfaceScale(const SurfaceScale&) = delete;
    SurfaceScale& operator=(const SurfaceScale&) = delete;
    ~SurfaceScale() = default;

    // The scale as of the last Update, and whether the buffer is shown
    // through a viewport at it: always where the compositor gives
    // fractional scales, and at a fractional scale worked out from an
    // output's sizes.
    DeviceScale Shown() const {
        return {.In120ths = current_,
                .Viewported = fractional_ != nullptr || current_ % kUnit != 0};
    }
    // Device pixels to the logical pixel, in 120ths, as of the last Update.
    int Current() const { return current_; }
    // The scale a surface starts at: until the compositor says where the
    // window is, the largest scale of all outputs is the best guess.
    static int Initial(const Connection& connection) { return connection.LargestScale(); }
    // Takes up what the compositor said of this surface and of the outputs
    // since the last call; true when the scale changed.
    bool Update();

  private:
    static void Enter(void* data, wl_surface* surface, wl_output* output);
    static void Leave(void* data, wl_surface* surface, wl_output* output);
    static void PreferredScale(void* data, wp_fractional_scale_v1* fractional, std::uint32_t scale);
    int Compute() const;

    Connection& connection_;
    Owned<wp_fractional_scale_v1> fractional_;
    int preferred_ = 0;  // in 120ths, once the compositor has said
    int current_ = kUnit;
    // Whether the compositor said something of this surface since the last
    // Update, and the outputs' generation that Update saw.
    bool heard_ = false;
    std::uint64_t seenOutputs_ = 0;
    // The outputs the surface is on, by the names of their globals: a
    // proxy may be gone before the surface hears that it left.
    std::vector<std::uint32_t> entered_;
};

}  // namespace platform::wayland
