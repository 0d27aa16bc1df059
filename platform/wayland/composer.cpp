// Composing the window's layers into a free shared-memory buffer and handing
// it to the compositor with just the rectangles that changed damaged.

#include "platform/wayland/composer.h"

#include "platform/wayland/images/surface.h"

namespace platform::wayland {

Composer::Composer(const Connection& connection, wl_surface* surface, BufferPool& buffers,
                   LayerStack& layers, bool viewport, int wholeScale)
    : surface_(surface), buffers_(buffers), layers_(layers), committedScale_(wholeScale) {
    if (viewport) {
        viewport_.reset(wp_viewporter_get_viewport(connection.Viewporter(), surface_));
    } else {
        wl_surface_set_buffer_scale(surface_, committedScale_);
    }
}

void Composer::Fill(const Rect& to, Rgb colour) {
    target_->Fill(to, Encode(colour));
    changes_.Add(to, layers_.Client());
}

void Composer::Copy(const Layer& from, int fromX, int fromY, const Rect& to) {
    // The window's stack holds only the layers of WaylandSurfaces.
    static_cast<const WaylandLayer&>(from).Picture.CopyTo(*target_, fromX, fromY, to);
    changes_.Add(to, layers_.Client());
}

// A buffer is painted once it has what it missed while the compositor held
// it. When the compositor holds every buffer, the changes wait for the next
// repaint.
Composer::Result Composer::Compose(std::pair<int, int> logical, int wholeScale) {
    const Rect& client = layers_.Client();
    Buffer* buffer = buffers_.Acquire(client.W, client.H);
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
    for (const Rect& r : changes_.Rects()) {
        wl_surface_damage_buffer(surface_, r.X, r.Y, r.W, r.H);
    }
    if (viewport_) {
        if (committedDestination_ != logical) {
            wp_viewport_set_destination(viewport_.get(), logical.first, logical.second);
            committedDestination_ = logical;
        }
    } else if (committedScale_ != wholeScale) {
        committedScale_ = wholeScale;
        wl_surface_set_buffer_scale(surface_, committedScale_);
    }
    wl_surface_attach(surface_, buffer->Proxy.get(), 0, 0);
    buffers_.Submitted(*buffer, changes_);
    return Result::Attached;
}

}  // namespace platform::wayland
