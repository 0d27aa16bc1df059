// The read-back of X images, decoded with libxcb-image.
#include "platform/x11/readback.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <xcb/xcb_image.h>

#include "platform/x11/handles.h"

namespace platform::x11 {
namespace {

// Frees the xcb_image_t but not the pixels, which were handed to it without a base pointer and
// belong to the reply.
struct ImageDeleter {
    void operator()(xcb_image_t* image) const { xcb_image_destroy(image); }
};

}  // namespace

Image ReadImage(xcb_connection_t* connection, xcb_drawable_t drawable, int width, int height,
                const Colours& colours) {
    Image image;
    // An empty size gives an empty image without a request to the server.
    if (width <= 0 || height <= 0) {
        return image;
    }
    const auto w = static_cast<std::uint16_t>(width);
    const auto h = static_cast<std::uint16_t>(height);
    xcb_generic_error_t* rawError = nullptr;
    const Reply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0, w,
                                          h, std::numeric_limits<std::uint32_t>::max()),
                            &rawError));
    const ErrorReply error(rawError);
    // On a lost connection there may be neither a reply nor an error; the message then says 0.
    if (!reply) {
        throw Error("could not read image (X error " +
                    std::to_string(error ? error->error_code : 0) + ")");
    }
    // The reply keeps the pixels; the image only describes them.
    const std::unique_ptr<xcb_image_t, ImageDeleter> pixels(
        xcb_image_create_native(connection, w, h, XCB_IMAGE_FORMAT_Z_PIXMAP, reply->depth, nullptr,
                                static_cast<std::uint32_t>(xcb_get_image_data_length(reply.get())),
                                xcb_get_image_data(reply.get())));
    if (!pixels) {
        throw Error("could not read image: unsupported pixel format");
    }
    // Row by row from the top, left to right, so pixel (x, y) is at index y * width + x: in an
    // image 10 wide, (3, 2) is value 23. These are still the server's pixel values until Decode
    // turns them into colours.
    std::vector<std::uint32_t> values;
    values.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            values.push_back(xcb_image_get_pixel(pixels.get(), x, y));
        }
    }
    image.Width = width;
    image.Height = height;
    image.Pixels = colours.Decode(values);
    return image;
}

Image ReadImage(const Connection& connection, xcb_drawable_t drawable, int width, int height) {
    try {
        return ReadImage(connection.Get(), drawable, width, height, connection.ScreenColours());
    } catch (const Error&) {
        // Throws its own error if the connection is gone, replacing the vaguer one; otherwise the
        // original goes on unchanged.
        connection.ThrowIfLost();
        throw;
    }
}

}  // namespace platform::x11
