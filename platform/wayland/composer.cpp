// Composing the window's layers into a free shared-memory buffer and handing
// it to the compositor with just the rectangles that changed damaged.

#include "platform/wayland/composer.h"

namespace platform::wayland {

Composer::Composer(const Connection& connection, wl_surface* surface, BufferPool& buffers,
                   LayerStack<SurfaceImage>& layers, DeviceScale first)
    : layers_(layers), surface_(connection, surface, buffers, first) {}

void Composer::Fill(const Rect& to, Rgb colour) {
    target_->Fill(to, Encode(colour));
    changes_->Add(to, layers_.Client());
}

void Composer::Copy(const SurfaceImage& from, int fromX, int fromY, const Rect& to) {
    from.CopyTo(*target_, fromX, fromY, to);
    changes_->Add(to, layers_.Client());
}

// A buffer is painted once it has what it missed while the compositor held
// it. When the compositor holds every buffer, the changes wait for the next
// repaint.
Composer::Result Composer::Compose(Size logical, DeviceScale scale) {
    const Rect& client = layers_.Client();
    const auto repaint = [&](const PixelSpan& pixels, bool caughtUp, DamageList& changes) {
        if (!caughtUp) {
            layers_.Damage(client);
        }
        target_ = &pixels;
        changes_ = &changes;
        layers_.Repaint(*this);
        target_ = nullptr;
        changes_ = nullptr;
    };
    return surface_.Attach(client.Size(), logical, scale, repaint);
}

}  // namespace platform::wayland
