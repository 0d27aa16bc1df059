// A drawing surface on Wayland: an image of its inner size in the program's
// own memory behind its layer, which the composer copies from.
#pragma once

#include "platform/geometry.h"
#include "platform/layered_surface.h"
#include "platform/wayland/pixel_image.h"
#include "platform/window_system.h"

namespace platform::wayland {

// The image behind a surface (see layered_surface.h).
class SurfaceImage {
  public:
    void Resize(int width, int height, Rgb background) {
        pixels_.Resize(width, height, Encode(background));
    }
    void Draw(const Circle& circle, Rgb colour) {
        pixels_.Span().DrawCircle(circle, Encode(colour));
    }
    // The part of the image at (fromX, fromY) onwards into the rectangle to of
    // target.
    void CopyTo(const PixelSpan& target, int fromX, int fromY, const Rect& to) const {
        target.Copy(pixels_.Span(), fromX, fromY, to);
    }

  private:
    PixelImage pixels_;
};

using WaylandLayer = ImageLayer<SurfaceImage>;
using WaylandSurface = ImageSurface<SurfaceImage>;

}  // namespace platform::wayland
