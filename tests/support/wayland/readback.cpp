// Decoding the Wayland window's pixels.
#include "tests/support/wayland/readback.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "tests/support/inspection.h"
#include "tests/support/wayland/pixel_image.h"

namespace testsupport::wayland {
namespace {

// A pixel's colour: its channels as Encode put them, the top byte ignored.
constexpr platform::Rgb Decode(std::uint32_t p) {
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p)};
}

}  // namespace

Image ToImage(const platform::wayland::PixelSpan& pixels) {
    Image image;
    image.Width = pixels.Width;
    image.Height = pixels.Height;
    image.Pixels.reserve(static_cast<std::size_t>(pixels.Width) *
                         static_cast<std::size_t>(pixels.Height));
    for (int y = 0; y < pixels.Height; ++y) {
        std::transform(pixels.Row(y), pixels.Row(y) + pixels.Width,
                       std::back_inserter(image.Pixels), Decode);
    }
    return image;
}

// The content, below the rows under the bar.
Image CaptureClient(const platform::wayland::WaylandWindow& window) {
    const platform::wayland::Buffer* latest = Inspection::LatestBuffer(window);
    const platform::Rect& client = Inspection::Layers(window).Client();
    const int top = Inspection::ContentTop(window);
    if (latest == nullptr || latest->Pixels.Width != client.W ||
        latest->Pixels.Height != client.H + top) {
        throw platform::Error("the window has not been shown at its size yet");
    }
    platform::wayland::PixelSpan content = latest->Pixels;
    content.Data = content.Row(top);
    content.Height = client.H;
    return ToImage(content);
}

// Through the copy the composer makes, which whatever keeps the image
// provides.
Image CaptureInner(const platform::wayland::WaylandSurface& surface) {
    const platform::wayland::WaylandLayer& layer = Inspection::LayerOf(surface);
    PixelImage copy;
    copy.Resize(layer.ImageSize, 0);
    layer.Picture.CopyTo(copy.Span(), 0, 0, copy.Span().Bounds());
    return ToImage(copy.Span());
}

}  // namespace testsupport::wayland
