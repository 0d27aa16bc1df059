// pixman's images over pixels the program holds elsewhere, and solid
// colours, each released with its owner.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <pixman.h>

#include "platform/wayland/images/pixel_span.h"
#include "platform/window_system.h"

namespace platform::wayland {

struct PixmanDeleter {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanDeleter>;

// A source of one opaque colour. Throws Error when pixman has no memory.
PixmanImage SolidColour(Rgb colour);

// pixman images over spans of pixels, as 32-bit ARGB (the spans' pixels are
// opaque, so this also serves for XRGB buffers): made the first time a span
// is seen, and the last few kept, so that a bar painted into its few
// buffers in turn makes no image per paint. An image refers to the pixels
// and owns none of them.
class PixmanViews {
  public:
    // Throws Error when pixman has no memory.
    pixman_image_t* Of(const PixelSpan& span);

  private:
    static constexpr std::size_t kKept = 4;  // more than a surface's buffers

    struct View {
        PixelSpan Span;
        PixmanImage Image;
    };
    std::array<View, kKept> views_{};
    std::size_t next_ = 0;  // the one replaced next
};

}  // namespace platform::wayland
