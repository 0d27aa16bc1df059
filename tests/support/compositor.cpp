// Round trips, stopping and screenshots shared by the private compositors.
#include "tests/support/compositor.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <wayland-client.h>

#ifdef GRAVITY_TESTS_WITH_GTEST
#include <gtest/gtest.h>
#endif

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

namespace {

// Enough of a compositor's log to show why it failed a client, little
// enough to leave the test's own output readable.
constexpr std::size_t kLogTailLines = 40;

// Whether the test running now, or the one that ran in this process before
// it ends (a shared server stops as the process ends), has failed. Only
// GoogleTest knows; the benchmarks run the compositors without it.
bool TestFailed() {
#ifdef GRAVITY_TESTS_WITH_GTEST
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    if (const testing::TestInfo* test = unit.current_test_info()) {
        return test->result()->Failed();
    }
    return unit.failed_test_count() > 0;
#else
    return false;
#endif
}

// The last lines of a text, whole.
std::string_view Tail(std::string_view text, std::size_t lines) {
    std::size_t start = text.size();
    if (start > 0 && text[start - 1] == '\n') {
        --start;  // the end of the last line
    }
    for (std::size_t found = 0; found < lines; ++found) {
        const std::size_t newline =
            start == 0 ? std::string_view::npos : text.rfind('\n', start - 1);
        if (newline == std::string_view::npos) {
            return text;
        }
        start = newline;
    }
    return text.substr(start + 1);
}

}  // namespace

void StopAndRemove(std::unique_ptr<Process>& server, const std::string& runtime,
                   std::string_view name) noexcept {
    if (server && TestFailed()) {
        try {
            const std::string log = server->Output();
            const std::string_view tail = Tail(log, kLogTailLines);
            std::cerr << "---- the last " << kLogTailLines << " lines of " << name << "'s log ("
                      << runtime << ") ----\n"
                      << tail << (tail.ends_with('\n') ? "" : "\n") << "---- end of " << name
                      << "'s log ----" << std::endl;
        } catch (const std::exception&) {
            // No log to show: the failure speaks for itself.
        }
    }
    if (server) {
        try {
            server->Stop();
        } catch (const std::exception&) {
            // A child that cannot be waited for is past helping.
        }
        server.reset();
    }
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
