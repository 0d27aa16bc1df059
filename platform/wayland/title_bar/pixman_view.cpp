// Wrapping the program's pixels and colours for pixman.
#include "platform/wayland/title_bar/pixman_view.h"

#include <cstdint>
#include <string>

namespace platform::wayland {
namespace {

// pixman's colours have 16 bits a channel: 0xAB becomes 0xABAB.
std::uint16_t Widen(std::uint8_t channel) { return static_cast<std::uint16_t>(channel * 0x101); }

}  // namespace

PixmanImage SolidColour(Rgb colour) {
    const pixman_color_t c{Widen(colour.Red), Widen(colour.Green), Widen(colour.Blue), 0xFFFF};
    PixmanImage image(pixman_image_create_solid_fill(&c));
    if (!image) {
        throw Error("could not make a pixman colour");
    }
    return image;
}

pixman_image_t* PixmanViews::Of(const PixelSpan& span) {
    for (View& view : views_) {
        const PixelSpan& s = view.Span;
        if (view.Image && s.Data == span.Data && s.Width == span.Width && s.Height == span.Height &&
            s.Stride == span.Stride) {
            return view.Image.get();
        }
    }
    View& view = views_[next_];
    next_ = (next_ + 1) % kKept;
    view.Image.reset(
        pixman_image_create_bits(PIXMAN_a8r8g8b8, span.Width, span.Height, span.Data,
                                 span.Stride * static_cast<int>(sizeof(std::uint32_t))));
    if (!view.Image) {
        view.Span = {};
        throw Error("could not make a pixman image of " + std::to_string(span.Width) + " x " +
                    std::to_string(span.Height) + " pixels");
    }
    view.Span = span;
    return view.Image.get();
}

}  // namespace platform::wayland
