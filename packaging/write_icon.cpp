// Writes the program's icon for the desktop, from the artwork that the
// window's icon is drawn from: as SVG, or as a PNG of one size (the icon
// theme's fixed sizes, for desktops that do not scale the SVG).
// Usage: write_icon svg FILE | write_icon png SIZE FILE
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <png.h>
#include <string>
#include <string_view>
#include <vector>

#include "display/form1_icon.h"
#include "platform/icon.h"

namespace {

bool WriteSvg(const char* path) {
    std::ofstream out(path, std::ios::binary);
    out << platform::IconSvg(display::kForm1Icon, "gravity");
    out.close();
    return static_cast<bool>(out);
}

// The icon's 0xAARRGGBB pixels as the bytes of a PNG's RGBA rows, with the
// straight alpha both use.
bool WritePng(int size, const char* path) {
    const std::vector<std::uint32_t> argb = platform::DrawIcon(display::kForm1Icon, size);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(4 * argb.size());
    for (const std::uint32_t pixel : argb) {
        for (const int shift : {16, 8, 0, 24}) {
            rgba.push_back(static_cast<std::uint8_t>(pixel >> shift));
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr) == 0) {
        static_cast<void>(std::fprintf(stderr, "write_icon: %s\n", image.message));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    int size = 0;
    const bool svg = args.size() == 2 && args[0] == "svg";
    const bool png =
        args.size() == 3 && args[0] == "png" &&
        std::from_chars(args[1].data(), args[1].data() + args[1].size(), size).ec == std::errc() &&
        size > 0;
    if (!svg && !png) {
        static_cast<void>(
            std::fprintf(stderr, "usage: write_icon svg FILE | write_icon png SIZE FILE\n"));
        return 2;
    }
    const char* path = argv[argc - 1];
    if (!(svg ? WriteSvg(path) : WritePng(size, path))) {
        static_cast<void>(std::fprintf(stderr, "write_icon: could not write %s\n", path));
        return 1;
    }
    return 0;
}
