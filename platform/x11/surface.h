// A drawing surface on X: its layer in the window's stack and a pixmap of
// its inner size that everything drawn on it goes into.
#pragma once

#include <xcb/xcb.h>

#include "platform/inspection.h"
#include "platform/layers.h"
#include "platform/window_system.h"
#include "platform/x11/connection.h"
#include "platform/x11/handles.h"
#include "platform/x11/primitives.h"

namespace platform::x11 {

class X11Surface final : public Surface, public InspectableSurface {
  public:
    // On top of the layers of the stack, until it goes.
    X11Surface(const Connection& connection, Primitives& primitives, LayerStack& layers,
               Rect bounds, Rgb background, BorderStyle border, bool visible);
    ~X11Surface() override;

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void BringToFront() override;
    int InnerWidth() const override { return layer_.InnerWidth(); }
    int InnerHeight() const override { return layer_.InnerHeight(); }
    void DrawCircle(float x, float y, float radius, Rgb colour) override;
    Image CaptureInner() const override;

    const Layer& Record() const { return layer_; }

  private:
    void ResizeImage();

    const Connection& connection_;
    Primitives& primitives_;
    LayerStack& layers_;
    Layer layer_;
    PixmapHandle pixmap_;  // none while the inner area is empty
};

}  // namespace platform::x11
