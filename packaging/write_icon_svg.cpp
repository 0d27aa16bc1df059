// Writes the program's icon as SVG, for the desktop, from the artwork that
// the window's icon is drawn from. Usage: write_icon_svg FILE
#include <cstdio>
#include <fstream>

#include "display/form1_icon.h"
#include "platform/icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        static_cast<void>(std::fprintf(stderr, "usage: write_icon_svg FILE\n"));
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << platform::IconSvg(display::kForm1Icon, "gravity");
    out.close();
    if (!out) {
        static_cast<void>(std::fprintf(stderr, "write_icon_svg: could not write %s\n", argv[1]));
        return 1;
    }
    return 0;
}
