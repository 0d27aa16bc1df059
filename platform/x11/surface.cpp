// The surface on X: its pixmap following its size, and drawing on it.
#include "platform/x11/surface.h"

#include <algorithm>
#include <utility>

#include "platform/x11/readback.h"

namespace platform::x11 {

X11Surface::X11Surface(const Connection& connection, Primitives& primitives, LayerStack& layers,
                       Rect bounds, Rgb background, BorderStyle border, bool visible)
    : connection_(connection),
      primitives_(primitives),
      layers_(layers),
      layer_{.Bounds = bounds, .Background = background, .Border = border, .Visible = visible} {
    ResizeImage();
    layers_.Attach(layer_);
}

X11Surface::~X11Surface() { layers_.Detach(layer_); }

void X11Surface::SetBounds(int left, int top, int width, int height) {
    if (layers_.Move(layer_, {left, top, width, height})) {
        ResizeImage();
    }
}

void X11Surface::SetVisible(bool visible) { layers_.Show(layer_, visible); }

void X11Surface::BringToFront() { layers_.Raise(layer_); }

// The pixmap keeps what it shows at the same inner coordinates; it is made
// again only when its size changed.
void X11Surface::ResizeImage() {
    const auto [width, height] = layer_.WantedImageSize();
    if (width == layer_.ImageWidth && height == layer_.ImageHeight) {
        return;
    }
    PixmapHandle pixmap;
    if (width > 0 && height > 0) {
        pixmap = primitives_.NewPixmap(width, height);
        primitives_.Fill(pixmap.Get(), {0, 0, width, height}, layer_.Background);
        if (pixmap_.Get() != XCB_NONE) {
            primitives_.Copy(
                pixmap_.Get(), pixmap.Get(), 0, 0,
                {0, 0, std::min(width, layer_.ImageWidth), std::min(height, layer_.ImageHeight)});
        }
    }
    pixmap_ = std::move(pixmap);
    layer_.Handle = pixmap_.Get();
    layer_.ImageResized(width, height);
}

void X11Surface::DrawCircle(float x, float y, float radius, Rgb colour) {
    if (pixmap_.Get() == XCB_NONE) {
        return;
    }
    const auto circle = PlaceCircle(x, y, radius, layer_.ImageWidth, layer_.ImageHeight);
    if (!circle) {
        return;
    }
    primitives_.Arc(pixmap_.Get(), *circle, colour);
    layers_.Drawn(layer_, *circle, colour);
}

Image X11Surface::CaptureInner() const {
    return ReadImage(connection_, pixmap_.Get(), layer_.ImageWidth, layer_.ImageHeight);
}

}  // namespace platform::x11
