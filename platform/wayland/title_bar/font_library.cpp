// fcft's start and stop, counted, so that tests and the window may each own
// one.
#include "platform/wayland/title_bar/font_library.h"

#include "platform/wayland/title_bar/fcft_calls.h"
#include "platform/window_system.h"

namespace platform::wayland {
namespace {

// The program draws on one thread; the count needs no lock.
int& Owners() {
    static int owners = 0;
    return owners;
}

}  // namespace

FontLibrary::FontLibrary() {
    if (Owners() == 0 && !fcft_calls_init()) {
        throw Error("could not start the font library fcft");
    }
    ++Owners();
}

FontLibrary::~FontLibrary() {
    if (--Owners() == 0) {
        fcft_calls_fini();
    }
}

}  // namespace platform::wayland
