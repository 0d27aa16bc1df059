// A drawing surface on Wayland: its layer in the window's stack and an image
// of its inner size in the program's own memory that everything drawn on it
// goes into, stored only where something is drawn.
#pragma once

#include "platform/inspection.h"
#include "platform/layers.h"
#include "platform/wayland/tiled_image.h"
#include "platform/window_system.h"

namespace platform::wayland {

class WaylandSurface final : public Surface, public InspectableSurface {
  public:
    // On top of the layers of the stack, until it goes.
    WaylandSurface(LayerStack& layers, Rect bounds, Rgb background, BorderStyle border,
                   bool visible);
    ~WaylandSurface() override;

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void BringToFront() override;
    int InnerWidth() const override { return layer_.InnerWidth(); }
    int InnerHeight() const override { return layer_.InnerHeight(); }
    void DrawCircle(float x, float y, float radius, Rgb colour) override;
    Image CaptureInner() const override { return image_.ToImage(); }

    const Layer& Record() const { return layer_; }
    // The image behind a layer made by a WaylandSurface.
    static const TiledImage& PixelsOf(const Layer& layer);

  private:
    void ResizeImage();

    LayerStack& layers_;
    Layer layer_;
    TiledImage image_;
};

}  // namespace platform::wayland
