// Which outputs a window's surface is on and the fractional scale the
// compositor prefers for it, taken together into the scale to draw at.

#include "platform/wayland/scale.h"

#include <algorithm>
#include <utility>

namespace platform::wayland {

SurfaceScale::SurfaceScale(Connection& connection, wl_surface* surface) : connection_(connection) {
    static constexpr wl_surface_listener kSurfaceListener{Enter, Leave};
    wl_surface_add_listener(surface, &kSurfaceListener, this);

    if (connection_.FractionalScale() != nullptr && connection_.Viewporter() != nullptr) {
        fractional_.reset(wp_fractional_scale_manager_v1_get_fractional_scale(
            connection_.FractionalScale(), surface));
        static constexpr wp_fractional_scale_v1_listener kFractionalListener{PreferredScale};
        wp_fractional_scale_v1_add_listener(fractional_.get(), &kFractionalListener, this);
    }
    current_ = Initial(connection_);
    seenOutputs_ = connection_.OutputGeneration();
}

bool SurfaceScale::Update() {
    const std::uint64_t outputs = connection_.OutputGeneration();
    if (!std::exchange(heard_, false) && outputs == seenOutputs_) {
        return false;
    }
    seenOutputs_ = outputs;
    // An output the compositor removed sends no leave: it goes here.
    std::erase_if(entered_, [&](std::uint32_t name) { return !connection_.ScaleOf(name); });
    const int scale = Compute();
    if (scale == current_) {
        return false;
    }
    current_ = scale;
    return true;
}

void SurfaceScale::Enter(void* data, wl_surface*, wl_output* output) {
    auto* self = static_cast<SurfaceScale*>(data);
    const auto name = self->connection_.OutputName(output);
    if (name &&
        std::find(self->entered_.begin(), self->entered_.end(), *name) == self->entered_.end()) {
        self->entered_.push_back(*name);
        self->heard_ = true;
    }
}

void SurfaceScale::Leave(void* data, wl_surface*, wl_output* output) {
    auto* self = static_cast<SurfaceScale*>(data);
    if (const auto name = self->connection_.OutputName(output)) {
        std::erase(self->entered_, *name);
        self->heard_ = true;
    }
}

void SurfaceScale::PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    auto* self = static_cast<SurfaceScale*>(data);
    self->preferred_ = ClampedScale(scale);
    self->heard_ = true;
}

// Pixels of the simulation are pixels of the screen: the scale the
// compositor prefers for the window where it says so, otherwise that of the
// outputs it is on (of different ones, the largest).
int SurfaceScale::Compute() const {
    if (preferred_ > 0) {
        return preferred_;
    }
    int scale = entered_.empty() ? connection_.LargestScale() : kMinScale;
    for (const std::uint32_t name : entered_) {
        scale = std::max(scale, connection_.ScaleOf(name).value_or(kMinScale));
    }
    return scale;
}

}  // namespace platform::wayland
