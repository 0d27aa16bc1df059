// Asking for frame callbacks and taking their answers.
#include "platform/wayland/frame_pacer.h"

namespace platform::wayland {

void FramePacer::AskWith(wl_surface* surface) {
    if (callback_) {
        return;
    }
    callback_.reset(wl_surface_frame(surface));
    static constexpr wl_callback_listener kListener{Done};
    wl_callback_add_listener(callback_.get(), &kListener, this);
}

void FramePacer::Done(void* data, wl_callback*, std::uint32_t) {
    static_cast<FramePacer*>(data)->callback_.reset();
}

}  // namespace platform::wayland
