// Resizing a picture that owns its pixels.
#include "tests/support/wayland/pixel_image.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace testsupport::wayland {

void PixelImage::Resize(platform::Size size, std::uint32_t background) {
    const int width = std::max(0, size.W);
    const int height = std::max(0, size.H);
    if (width == span_.Width && height == span_.Height) {
        return;
    }
    std::vector<std::uint32_t> pixels(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background);
    const platform::wayland::PixelSpan resized{pixels.data(), width, height, width};
    resized.Copy(span_, 0, 0, span_.Bounds());
    pixels_ = std::move(pixels);
    span_ = {pixels_.data(), width, height, width};
}

}  // namespace testsupport::wayland
