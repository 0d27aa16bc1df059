// A drawing surface for every window system: its layer in the window's
// stack, and the window system's image of its inner area behind it (a
// LayerImage), which everything drawn on the surface goes into.
#pragma once

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/geometry.h"
#include "platform/layers.h"
#include "platform/window_system.h"

namespace testsupport {
struct Inspection;
}

namespace platform {

template <LayerImage Image>
class ImageSurface final : public Surface {
  public:
    // On top of the layers of the stack, until it goes; its image made with
    // the arguments that follow settings.
    template <class... Args>
    ImageSurface(LayerStack<Image>& layers, Layer settings, Args&&... args)
        : layers_(layers), layer_(std::move(settings), std::forward<Args>(args)...) {
        layer_.Bounds.W = std::max(0, layer_.Bounds.W);
        layer_.Bounds.H = std::max(0, layer_.Bounds.H);
        ResizeImage();
        layers_.Attach(layer_);
    }
    ImageSurface(const ImageSurface&) = delete;
    ImageSurface& operator=(const ImageSurface&) = delete;
    ~ImageSurface() override { layers_.Detach(layer_); }

    void SetBounds(const Rect& bounds) override {
        if (layers_.Move(layer_, bounds)) {
            ResizeImage();
        }
    }
    void SetVisible(bool visible) override { layers_.Show(layer_, visible); }
    void BringToFront() override { layers_.Raise(layer_); }
    int InnerWidth() const override { return layer_.InnerWidth(); }
    int InnerHeight() const override { return layer_.InnerHeight(); }

    // Whether it is a surface of the stack, and how it is laid out and looks.
    bool In(const LayerStack<Image>& layers) const { return &layers == &layers_; }
    const Layer& Settings() const { return layer_; }

    void DrawCircle(float x, float y, float radius, Rgb colour) override {
        if (!layer_.HasImage()) {
            return;
        }
        const std::optional<Circle> circle = PlaceCircle(x, y, radius, layer_.ImageSize);
        if (!circle) {
            return;
        }
        layer_.Picture.Draw(*circle, colour);
        layers_.Drawn(layer_, *circle, colour);
    }

  private:
    friend struct testsupport::Inspection;

    // The image follows the inner size; work only when that size changed.
    void ResizeImage() {
        const Size wanted = layer_.WantedImageSize();
        if (wanted == layer_.ImageSize) {
            return;
        }
        if (layer_.Picture.Resize(layer_.ImageSize, wanted)) {
            layer_.ImageResized(wanted);
        }
    }

    LayerStack<Image>& layers_;
    ImageLayer<Image> layer_;
};

}  // namespace platform
