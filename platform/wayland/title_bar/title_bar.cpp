// Placing the title bar's sub-surface and handing its paints over.
#include "platform/wayland/title_bar/title_bar.h"

#include "platform/wayland/protocol/regions.h"

namespace platform::wayland {

TitleBar::TitleBar(const Connection& connection, wl_surface* parent, bool viewported, Clock& clock)
    : connection_(connection),
      surface_(wl_compositor_create_surface(connection.Compositor())),
      subsurface_(
          wl_subcompositor_get_subsurface(connection.Subcompositor(), surface_.get(), parent)),
      buffers_(connection, clock),
      painter_(fonts_) {
    if (viewported) {
        viewport_.reset(wp_viewporter_get_viewport(connection.Viewporter(), surface_.get()));
    }
}

void TitleBar::Place(const DecorationLayout& layout, int scale, bool viewported) {
    shown_ = layout.HasBar;
    committed_ = false;
    if (!shown_) {
        return;
    }
    scale_ = scale;
    viewported_ = viewported;
    painter_.SetLayout(layout, scale);
    // The content surface is the parent: the bar sits above it.
    wl_subsurface_set_position(subsurface_.get(), layout.Bar.X - layout.Content.X,
                               layout.Bar.Y - layout.Content.Y);
    const Rect bar{0, 0, layout.Bar.W, layout.Bar.H};
    SetOpaqueRegion(connection_.Compositor(), surface_.get(), bar);
    // As with the content: the viewport made when first needed, and left
    // without a destination while the buffer scale does the work.
    if (viewported) {
        if (!viewport_) {
            viewport_.reset(wp_viewporter_get_viewport(connection_.Viewporter(), surface_.get()));
        }
        if (bufferScale_ != 1) {
            bufferScale_ = 1;
            wl_surface_set_buffer_scale(surface_.get(), bufferScale_);
        }
        wp_viewport_set_destination(viewport_.get(), bar.W, bar.H);
    } else {
        if (viewport_) {
            wp_viewport_set_destination(viewport_.get(), -1, -1);
        }
        bufferScale_ = scale / kScaleUnit;
        wl_surface_set_buffer_scale(surface_.get(), bufferScale_);
    }
}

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
    const Rect bounds = painter_.Bounds();
    Buffer* buffer = buffers_.Acquire(bounds.Size());
    if (buffer == nullptr) {
        return false;
    }
    const Rect changed = buffers_.CatchUp(*buffer) ? painter_.PaintChanges(buffer->Pixels)
                                                   : painter_.PaintAll(buffer->Pixels);
    if (changed.Empty() && committed_) {
        return false;
    }
    changes_.Clear();
    changes_.Add(changed, bounds);
    damage_.Clear();
    for (const Rect& r : changes_.Rects()) {
        damage_.Add(viewported_ ? OnLogicalGrid(r, scale_) : r, bounds);
    }
    for (const Rect& r : damage_.Rects()) {
        wl_surface_damage_buffer(surface_.get(), r.X, r.Y, r.W, r.H);
    }
    wl_surface_attach(surface_.get(), buffer->Proxy.get(), 0, 0);
    wl_surface_commit(surface_.get());
    buffers_.Submitted(*buffer, changes_);
    committed_ = true;
    return true;
}

}  // namespace platform::wayland
