// Placing the title bar's sub-surface and handing its paints over.
#include "platform/wayland/title_bar/title_bar.h"

#include "platform/wayland/protocol/regions.h"

namespace platform::wayland {

TitleBar::TitleBar(const Connection& connection, wl_surface* parent, Clock& clock)
    : connection_(connection),
      surface_(wl_compositor_create_surface(connection.Compositor())),
      subsurface_(
          wl_subcompositor_get_subsurface(connection.Subcompositor(), surface_.get(), parent)),
      buffers_(connection, clock),
      buffered_(connection, surface_.get(), buffers_),
      painter_(fonts_) {}

void TitleBar::Place(const DecorationLayout& layout, DeviceScale scale) {
    shown_ = layout.HasBar;
    committed_ = false;
    if (!shown_) {
        return;
    }
    scale_ = scale;
    logical_ = layout.Bar.Size();
    painter_.SetLayout(layout, scale.In120ths);
    // The window's surface is the parent, in the window's coordinates: the
    // bar sits above its top rows.
    wl_subsurface_set_position(subsurface_.get(), layout.Bar.X, layout.Bar.Y);
    SetOpaqueRegion(connection_.Compositor(), surface_.get(), {0, 0, logical_.W, logical_.H});
}

// A bar just placed is attached even where its paint changed nothing, so
// that the compositor shows it as placed.
bool TitleBar::Paint() {
    if (!shown_) {
        if (committed_) {
            return false;
        }
        wl_surface_attach(surface_.get(), nullptr, 0, 0);
        wl_surface_commit(surface_.get());
        committed_ = true;
        return true;
    }
    if (committed_ && !painter_.HasChanges()) {
        return false;
    }
    const Rect bounds = painter_.Bounds();
    const auto paint = [&](const PixelSpan& pixels, bool caughtUp, DamageList& changes) {
        changes.Add(caughtUp ? painter_.PaintChanges(pixels) : painter_.PaintAll(pixels), bounds);
    };
    const auto unchanged =
        committed_ ? BufferedSurface::Unchanged::Skipped : BufferedSurface::Unchanged::Attached;
    if (buffered_.Attach(bounds.Size(), logical_, scale_, paint, unchanged) !=
        BufferedSurface::Result::Attached) {
        return false;
    }
    wl_surface_commit(surface_.get());
    committed_ = true;
    return true;
}

}  // namespace platform::wayland
