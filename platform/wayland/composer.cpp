// Composing the window's layers into a free shared-memory buffer and handing
// it to the compositor with just the rectangles that changed damaged.

#include "platform/wayland/composer.h"

namespace platform::wayland {

Composer::Composer(const Connection& connection, wl_surface* surface, BufferPool& buffers,
                   LayerStack<SurfaceImage>& layers)
    : layers_(layers), surface_(connection, surface, buffers) {}

Rect Composer::InBuffer(const Rect& r) const {
    const Rect clipped = r.Intersect(layers_.Client());
    return {clipped.X, clipped.Y + top_, clipped.W, clipped.H};
}

void Composer::Fill(const Rect& to, Rgb colour) {
    const Rect r = InBuffer(to);
    target_->Fill(r, Encode(colour));
    changes_->Add(r, target_->Bounds());
}

void Composer::Copy(const SurfaceImage& from, int fromX, int fromY, const Rect& to) {
    const Rect r = InBuffer(to);
    from.CopyTo(*target_, fromX + r.X - to.X, fromY + r.Y - top_ - to.Y, r);
    changes_->Add(r, target_->Bounds());
}

// A buffer is painted once it has what it missed while the compositor held
// it; one that may show anything is painted whole, the rows above the
// layers too, and so is one whose layers start at another row (the bar came
// or went in a buffer of the same size). When the compositor holds every
// buffer, the changes wait for the next repaint.
Composer::Result Composer::Compose(int rowsAbove, Size logical, DeviceScale scale) {
    const Rect& client = layers_.Client();
    const auto repaint = [&](const PixelSpan& pixels, bool caughtUp, DamageList& changes) {
        if (!caughtUp || rowsAbove != top_) {
            const Rect above{0, 0, pixels.Width, rowsAbove};
            pixels.Fill(above, Encode(kFormBackground));
            changes.Add(above, pixels.Bounds());
            layers_.Damage(client);
        }
        target_ = &pixels;
        changes_ = &changes;
        top_ = rowsAbove;
        layers_.Repaint(*this);
        target_ = nullptr;
        changes_ = nullptr;
    };
    return surface_.Attach({client.W, client.H + rowsAbove}, logical, scale, repaint);
}

}  // namespace platform::wayland
