// Composing the window's layers into a free shared-memory buffer and handing
// it to the compositor with just the rectangles that changed damaged.

#include "platform/wayland/composer.h"

#include "platform/wayland/images/device_scale.h"

namespace platform::wayland {

Composer::Composer(const Connection& connection, wl_surface* surface, BufferPool& buffers,
                   LayerStack<SurfaceImage>& layers, bool viewported, int scale)
    : connection_(connection), surface_(surface), buffers_(buffers), layers_(layers) {
    if (viewported) {
        viewport_.reset(wp_viewporter_get_viewport(connection_.Viewporter(), surface_));
    } else {
        committedScale_ = scale / kScaleUnit;
        wl_surface_set_buffer_scale(surface_, committedScale_);
    }
}

void Composer::Fill(const Rect& to, Rgb colour) {
    target_->Fill(to, Encode(colour));
    changes_.Add(to, layers_.Client());
}

void Composer::Copy(const SurfaceImage& from, int fromX, int fromY, const Rect& to) {
    from.CopyTo(*target_, fromX, fromY, to);
    changes_.Add(to, layers_.Client());
}

// A buffer is painted once it has what it missed while the compositor held
// it. When the compositor holds every buffer, the changes wait for the next
// repaint. The buffer keeps exact track of what changed; the compositor is
// told of it as far as its reading of the buffer can reach.
Composer::Result Composer::Compose(Size logical, int scale, bool viewported) {
    const Rect& client = layers_.Client();
    Buffer* buffer = buffers_.Acquire(client.Size());
    if (buffer == nullptr) {
        return Result::NoBuffer;
    }
    if (!buffers_.CatchUp(*buffer)) {
        layers_.Damage(client);
    }
    changes_.Clear();
    target_ = &buffer->Pixels;
    layers_.Repaint(*this);
    target_ = nullptr;
    if (changes_.Empty()) {
        return Result::Nothing;
    }
    damage_.Clear();
    for (const Rect& r : changes_.Rects()) {
        damage_.Add(viewported ? CompositorReach(r, scale, logical) : r, client);
    }
    for (const Rect& r : damage_.Rects()) {
        wl_surface_damage_buffer(surface_, r.X, r.Y, r.W, r.H);
    }
    ShowAt(logical, scale, viewported);
    wl_surface_attach(surface_, buffer->Proxy.get(), 0, 0);
    buffers_.Submitted(*buffer, changes_);
    return Result::Attached;
}

// A scale worked out from an output's sizes can turn whole, or fractional
// again, as the window moves: the viewport is made when first needed, and
// left without a destination while the buffer scale does the work.
void Composer::ShowAt(Size logical, int scale, bool viewported) {
    if (viewported && !viewport_) {
        viewport_.reset(wp_viewporter_get_viewport(connection_.Viewporter(), surface_));
    }
    const Size destination = viewported ? logical : Size{-1, -1};
    if (viewport_ && committedDestination_ != destination) {
        wp_viewport_set_destination(viewport_.get(), destination.W, destination.H);
        committedDestination_ = destination;
    }
    const int bufferScale = viewported ? 1 : scale / kScaleUnit;
    if (committedScale_ != bufferScale) {
        committedScale_ = bufferScale;
        wl_surface_set_buffer_scale(surface_, committedScale_);
    }
}

}  // namespace platform::wayland
