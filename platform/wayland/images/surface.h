// A drawing surface on Wayland: an image of its inner size in the program's
// own memory behind its layer, stored only where something is drawn, which
// the composer copies from.
#pragma once

#include "platform/geometry.h"
#include "platform/layered_surface.h"
#include "platform/wayland/images/pixel_span.h"
#include "platform/wayland/images/tiled_image.h"
#include "platform/window_system.h"

namespace platform::wayland {

// The image behind a surface (a LayerImage).
class SurfaceImage {
  public:
    explicit SurfaceImage(Rgb background) : tiles_(Encode(background)) {}

    bool Resize(Size /*from*/, Size to) {
        tiles_.Resize(to);
        return true;
    }
    void Draw(const Circle& circle, Rgb colour) { tiles_.DrawCircle(circle, Encode(colour)); }
    // The part of the image at (fromX, fromY) onwards into the rectangle to of
    // target.
    void CopyTo(const PixelSpan& target, int fromX, int fromY, const Rect& to) const {
        tiles_.CopyInto(target, fromX, fromY, to);
    }

  private:
    TiledImage tiles_;
};

using WaylandLayer = ImageLayer<SurfaceImage>;
using WaylandSurface = ImageSurface<SurfaceImage>;

}  // namespace platform::wayland
