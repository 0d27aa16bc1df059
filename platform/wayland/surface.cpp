// The Wayland drawing surface: its layer, its image and the circles drawn on it.
#include "platform/wayland/surface.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/geometry.h"

namespace platform::wayland {

WaylandSurface::WaylandSurface(LayerStack& layers, Rect bounds, Rgb background, BorderStyle border,
                               bool visible)
    : layers_(layers), layer_{bounds, background, border, visible} {
    layer_.Bounds.W = std::max(0, layer_.Bounds.W);
    layer_.Bounds.H = std::max(0, layer_.Bounds.H);
    layer_.Handle = reinterpret_cast<std::uintptr_t>(this);
    ResizeImage();
    layers_.Attach(layer_);
}

WaylandSurface::~WaylandSurface() { layers_.Detach(layer_); }

void WaylandSurface::SetBounds(int left, int top, int width, int height) {
    if (layers_.Move(layer_, {left, top, width, height})) {
        ResizeImage();
    }
}

void WaylandSurface::SetVisible(bool visible) { layers_.Show(layer_, visible); }

void WaylandSurface::BringToFront() { layers_.Raise(layer_); }

// The image follows the inner size, keeping what it shows at the same inner
// coordinates. Work only when the size changed.
void WaylandSurface::ResizeImage() {
    const auto [width, height] = layer_.WantedImageSize();
    if (width == layer_.ImageWidth && height == layer_.ImageHeight) {
        return;
    }
    image_.Resize(width, height, Encode(layer_.Background));
    layer_.ImageResized(width, height);
}

void WaylandSurface::DrawCircle(float x, float y, float radius, Rgb colour) {
    if (!layer_.HasImage()) {
        return;
    }
    const std::optional<Circle> circle =
        PlaceCircle(x, y, radius, layer_.ImageWidth, layer_.ImageHeight);
    if (!circle) {
        return;
    }
    image_.DrawCircle(*circle, Encode(colour));
    layers_.Drawn(layer_, *circle, colour);
}

const TiledImage& WaylandSurface::PixelsOf(const Layer& layer) {
    return reinterpret_cast<const WaylandSurface*>(layer.Handle)->image_;
}

}  // namespace platform::wayland
