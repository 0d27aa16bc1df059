// A picture that owns every one of its pixels, in the Wayland window's
// layout: the reference the tiled images are checked against, and the
// memory the tests and benchmarks paint title bars and copy images into.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry.h"
#include "platform/wayland/images/pixel_span.h"

namespace testsupport::wayland {

class PixelImage {
  public:
    PixelImage() = default;
    PixelImage(const PixelImage&) = delete;
    PixelImage& operator=(const PixelImage&) = delete;

    int Width() const { return span_.Width; }
    int Height() const { return span_.Height; }
    const platform::wayland::PixelSpan& Span() const { return span_; }

    // A new size; what the image showed stays at the same coordinates, and
    // what is new holds the background. Allocates only when the size changed.
    void Resize(platform::Size size, std::uint32_t background);

  private:
    std::vector<std::uint32_t> pixels_;
    platform::wayland::PixelSpan span_;
};

}  // namespace testsupport::wayland
