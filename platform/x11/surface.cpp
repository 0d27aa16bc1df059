// The pixmap behind a surface on X, following the surface's size.
#include "platform/x11/surface.h"

#include <algorithm>
#include <utility>

namespace platform::x11 {

bool PixmapImage::Resize(Size size, Rgb background) {
    const auto [width, height] = size;
    primitives_.SendArcs();
    PixmapHandle pixmap;
    if (width > 0 && height > 0) {
        pixmap = primitives_.NewPixmap(size);
        if (pixmap.Get() == XCB_NONE) {
            return false;
        }
        primitives_.Fill(pixmap.Get(), {0, 0, width, height}, background);
        if (pixmap_.Get() != XCB_NONE) {
            primitives_.Copy(pixmap_.Get(), pixmap.Get(), 0, 0,
                             {0, 0, std::min(width, width_), std::min(height, height_)});
        }
    }
    pixmap_ = std::move(pixmap);
    width_ = width;
    height_ = height;
    return true;
}

}  // namespace platform::x11
