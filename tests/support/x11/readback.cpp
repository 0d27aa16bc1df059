// The read-back of X images, decoded with libxcb-image.
#include "tests/support/x11/readback.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <xcb/xcb_image.h>

#include "platform/x11/handles.h"
#include "tests/support/inspection.h"

namespace testsupport::x11 {
namespace {

using platform::Error;
using platform::x11::ErrorReply;
using platform::x11::Reply;

struct ImageDeleter {
    void operator()(xcb_image_t* image) const { xcb_image_destroy(image); }
};

// 16-bit channels of the protocol to 8 bits: 65535 is 255.
std::uint8_t Channel8(std::uint16_t value) { return static_cast<std::uint8_t>(value / 257); }

// The colours of pixels read back from the server: from the visual's masks
// on a TrueColor screen, otherwise asked of the colormap, once for all of
// them.
std::vector<platform::Rgb> Decode(const platform::x11::Colours& colours,
                                  std::span<const std::uint32_t> pixels) {
    std::vector<platform::Rgb> decoded;
    decoded.reserve(pixels.size());
    if (const auto& format = Inspection::Format(colours)) {
        for (const std::uint32_t pixel : pixels) {
            decoded.push_back(format->Decode(pixel));
        }
        return decoded;
    }
    std::vector<std::uint32_t> distinct(pixels.begin(), pixels.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    const auto [connection, colormap] = Inspection::Colormap(colours);
    const Reply<xcb_query_colors_reply_t> reply(xcb_query_colors_reply(
        connection,
        xcb_query_colors(connection, colormap, static_cast<std::uint32_t>(distinct.size()),
                         distinct.data()),
        nullptr));
    if (!reply ||
        xcb_query_colors_colors_length(reply.get()) != static_cast<int>(distinct.size())) {
        throw Error("could not read the colours of the screen's colormap");
    }
    const xcb_rgb_t* rgb = xcb_query_colors_colors(reply.get());
    for (const std::uint32_t pixel : pixels) {
        const auto at =
            std::lower_bound(distinct.begin(), distinct.end(), pixel) - distinct.begin();
        const xcb_rgb_t& c = rgb[at];
        decoded.push_back({Channel8(c.red), Channel8(c.green), Channel8(c.blue)});
    }
    return decoded;
}

std::string Size(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// On the program's connection: a refusal that comes from a lost connection
// says so.
Image Read(const platform::x11::Connection& connection, xcb_drawable_t drawable, int width,
           int height) {
    try {
        return ReadImage(connection.Get(), drawable, width, height, connection.ScreenColours());
    } catch (const Error&) {
        connection.ThrowIfLost();
        throw;
    }
}

}  // namespace

Image ReadImage(xcb_connection_t* connection, xcb_drawable_t drawable, int width, int height,
                const platform::x11::Colours& colours) {
    Image image;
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
    std::vector<std::uint32_t> values;
    values.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            values.push_back(xcb_image_get_pixel(pixels.get(), x, y));
        }
    }
    image.Width = width;
    image.Height = height;
    image.Pixels = Decode(colours, values);
    return image;
}

// The server reads a window only while it is viewable and the rectangle lies
// within it (X error 8, BadMatch, otherwise). The size laid out follows the
// server's a frame late, and a window manager may have unmapped the window or
// made it smaller meanwhile: the window is asked first, so that a read at the
// wrong moment says what was wrong.
Image CaptureClient(const platform::x11::X11Window& window) {
    const platform::Rect& client = Inspection::Layers(window).Client();
    if (client.Empty()) {
        return {};  // minimised
    }
    const platform::x11::Connection& server = Inspection::Connection(window);
    xcb_connection_t* c = server.Get();
    const auto attributesCookie = xcb_get_window_attributes(c, Inspection::Id(window));
    const auto geometryCookie = xcb_get_geometry(c, Inspection::Id(window));
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, geometryCookie, nullptr));
    server.ThrowIfLost();
    if (!attributes || !geometry) {
        throw Error("could not read the window: the server has none");
    }
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
        throw Error("could not read the window: it is not viewable");
    }
    if (geometry->width < client.W || geometry->height < client.H) {
        throw Error("could not read the window: it is " + Size(geometry->width, geometry->height) +
                    " on the server, laid out at " + Size(client.W, client.H));
    }
    return Read(server, Inspection::Id(window), client.W, client.H);
}

Image CaptureInner(const platform::x11::X11Surface& surface) {
    const platform::x11::X11Layer& layer = Inspection::LayerOf(surface);
    const platform::x11::PixmapImage& image = layer.Picture;
    platform::x11::Primitives& drawing = Inspection::Drawing(image);
    drawing.SendArcs();
    return Read(Inspection::Server(drawing), image.Pixmap(), layer.ImageSize.W, layer.ImageSize.H);
}

void RoundTrip(const platform::x11::X11Window& window) {
    const platform::x11::Connection& server = Inspection::Connection(window);
    xcb_connection_t* c = server.Get();
    const Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    server.ThrowIfLost();
}

}  // namespace testsupport::x11
