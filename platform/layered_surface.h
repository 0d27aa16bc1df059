// A drawing surface for every window system: its layer in the window's
// stack, and the window system's image of its inner area behind it, which
// everything drawn on the surface goes into.
//
// An Image, as a window system supplies it, has two hooks:
//   bool Resize(int width, int height, Rgb background);
//     a new size, with the content kept at the same coordinates and any new
//     part in the background; a side of 0 leaves no image at all. False
//     when the window system has no room for an image of that size: the
//     image stays as it was, and so does the size the layer records, so the
//     composition shows background beyond it; the next resize tries again;
//   void Draw(const Circle& circle, Rgb colour);
//     a 1-pixel outline in the circle's square, at least partly on the image.
// Its painter finds it in the layers it is asked to copy from (ImageLayer).
#pragma once

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/geometry.h"
#include "platform/layers.h"
#include "platform/window_system.h"

namespace platform {

// A layer with a window system's image behind it. A window's stack holds
// only layers of its own window system, so its painter knows their kind.
template <class Image>
struct ImageLayer : Layer {
    template <class... Args>
    explicit ImageLayer(Layer settings, Args&&... args)
        : Layer(std::move(settings)), Picture(std::forward<Args>(args)...) {}

    Image Picture;
};

// What a window needs of any of its surfaces: the settings of its layer, to
// copy them.
class LayeredSurface : public Surface {
  public:
    virtual const Layer& Record() const = 0;
};

template <class Image>
class ImageSurface final : public LayeredSurface {
  public:
    // On top of the layers of the stack, until it goes; its image made with
    // the arguments that follow settings.
    template <class... Args>
    ImageSurface(LayerStack& layers, Layer settings, Args&&... args)
        : layers_(layers), layer_(std::move(settings), std::forward<Args>(args)...) {
        layer_.Bounds.W = std::max(0, layer_.Bounds.W);
        layer_.Bounds.H = std::max(0, layer_.Bounds.H);
        ResizeImage();
        layers_.Attach(layer_);
    }
    ImageSurface(const ImageSurface&) = delete;
    ImageSurface& operator=(const ImageSurface&) = delete;
    ~ImageSurface() override { layers_.Detach(layer_); }

    void SetBounds(int left, int top, int width, int height) override {
        if (layers_.Move(layer_, {left, top, width, height})) {
            ResizeImage();
        }
    }
    void SetVisible(bool visible) override { layers_.Show(layer_, visible); }
    void BringToFront() override { layers_.Raise(layer_); }
    int InnerWidth() const override { return layer_.InnerWidth(); }
    int InnerHeight() const override { return layer_.InnerHeight(); }

    void DrawCircle(float x, float y, float radius, Rgb colour) override {
        if (!layer_.HasImage()) {
            return;
        }
        const std::optional<Circle> circle =
            PlaceCircle(x, y, radius, layer_.ImageWidth, layer_.ImageHeight);
        if (!circle) {
            return;
        }
        layer_.Picture.Draw(*circle, colour);
        layers_.Drawn(layer_, *circle, colour);
    }

    const ImageLayer<Image>& Record() const override { return layer_; }

  private:
    // The image follows the inner size; work only when that size changed.
    void ResizeImage() {
        const Size wanted = layer_.WantedImageSize();
        if (wanted.W == layer_.ImageWidth && wanted.H == layer_.ImageHeight) {
            return;
        }
        if (layer_.Picture.Resize(wanted.W, wanted.H, layer_.Background)) {
            layer_.ImageResized(wanted);
        }
    }

    LayerStack& layers_;
    ImageLayer<Image> layer_;
};

}  // namespace platform
