// A drawing surface on X: a pixmap of its inner size behind its layer, and
// the painter that composes the window from those pixmaps.
#pragma once

#include <xcb/xcb.h>

#include "platform/geometry.h"
#include "platform/layered_surface.h"
#include "platform/layers.h"
#include "platform/window_system.h"
#include "platform/x11/handles.h"
#include "platform/x11/primitives.h"

namespace testsupport {
struct Inspection;
}

namespace platform::x11 {

// The image behind a surface (a LayerImage): a pixmap of the screen's depth,
// drawn on through the window's primitives.
class PixmapImage {
  public:
    PixmapImage(Primitives& primitives, Rgb background)
        : primitives_(primitives), background_(background) {}
    PixmapImage(const PixmapImage&) = delete;
    PixmapImage& operator=(const PixmapImage&) = delete;
    // Some of the circles held back may be for the pixmap about to go.
    ~PixmapImage() { primitives_.SendArcs(); }

    // The pixmap is made again, the old one copied into it; false when the
    // server has no room for the new one, and the old one stays.
    bool Resize(Size from, Size to);
    void Draw(const Circle& circle, Rgb colour) { primitives_.Arc(pixmap_.Get(), circle, colour); }

    // XCB_NONE while the size is 0.
    xcb_pixmap_t Pixmap() const { return pixmap_.Get(); }

  private:
    friend struct testsupport::Inspection;

    Primitives& primitives_;
    Rgb background_;
    PixmapHandle pixmap_;
};

using X11Layer = ImageLayer<PixmapImage>;
using X11Surface = ImageSurface<PixmapImage>;

// Composes onto the window from the surfaces' pixmaps.
class WindowPainter final : public Painter<PixmapImage> {
  public:
    WindowPainter(Primitives& primitives, xcb_window_t window)
        : primitives_(primitives), window_(window) {}
    void Fill(const Rect& to, Rgb colour) override { primitives_.Fill(window_, to, colour); }
    void Copy(const PixmapImage& from, int fromX, int fromY, const Rect& to) override {
        primitives_.Copy(from.Pixmap(), window_, fromX, fromY, to);
    }

  private:
    Primitives& primitives_;
    xcb_window_t window_;
};

}  // namespace platform::x11
