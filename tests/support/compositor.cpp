// Round trips, stopping and screenshots shared by the private compositors.
#include "tests/support/compositor.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <wayland-client.h>

namespace testsupport {

bool Answers(const std::string& runtime, const std::string& socket) {
    const std::string path = runtime + "/" + socket;
    // Given an absolute path, libwayland uses it as it is and does not look in XDG_RUNTIME_DIR.
    wl_display* display = wl_display_connect(path.c_str());
    if (display == nullptr) {
        return false;
    }
    // Connecting alone does not show that the compositor is serving requests; the round trip waits
    // for its reply and returns -1 on failure.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_display_disconnect(display);
    return answered;
}

void StopAndRemove(std::unique_ptr<Process>& server, const std::string& runtime) noexcept {
    if (server) {
        try {
            server->Stop();
        } catch (const std::exception&) {
            // A child that cannot be waited for is past helping.
        }
        // The pointer is empty from here on, so a second call skips the stop.
        server.reset();
    }
    // With an error code, a failed removal is reported here instead of thrown, which would end the
    // process in a noexcept function.
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
}

// "P6", width, height, the largest value (255), one white space, then the
// pixels as RGB bytes.
Image ReadPpm(const std::string& path, const std::string& writer) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, largest = 0;
    in >> magic >> width >> height >> largest;
    // Takes exactly one byte. Left in place, it would shift every channel by one; skipping all
    // white space could swallow pixels whose value is 10 or 32.
    in.get();
    // A file that cannot be opened also ends up here, as does a header with a # comment, because
    // reading a number then fails.
    if (!in || magic != "P6" || largest != 255 || width <= 0 || height <= 0) {
        throw std::runtime_error(writer + "'s screenshot is not an 8-bit PPM");
    }
    // Widened before multiplying, so that large sizes do not overflow int.
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::string bytes(3 * pixels, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in) {
        throw std::runtime_error(writer + "'s screenshot ends early");
    }
    Image image;
    image.Width = width;
    image.Height = height;
    image.Pixels.reserve(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        image.Pixels.push_back({static_cast<std::uint8_t>(bytes[3 * i]),
                                static_cast<std::uint8_t>(bytes[3 * i + 1]),
                                static_cast<std::uint8_t>(bytes[3 * i + 2])});
    }
    return image;
}

}  // namespace testsupport
