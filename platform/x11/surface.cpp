// The pixmap behind a surface on X, following the surface's size.
#include "platform/x11/surface.h"

#include <algorithm>
#include <utility>

namespace platform::x11 {

bool PixmapImage::Resize(Size from, Size to) {
    const auto [width, height] = to;
    primitives_.SendArcs();
    PixmapHandle pixmap;
    if (width > 0 && height > 0) {
        pixmap = primitives_.NewPixmap(to);
        if (pixmap.Get() == XCB_NONE) {
            return false;
        }
        primitives_.Fill(pixmap.Get(), {0, 0, width, height}, background_);
        if (pixmap_.Get() != XCB_NONE) {
            primitives_.Copy(pixmap_.Get(), pixmap.Get(), 0, 0,
                             {0, 0, std::min(width, from.W), std::min(height, from.H)});
        }
    }
    pixmap_ = std::move(pixmap);
    return true;
}

}  // namespace platform::x11
