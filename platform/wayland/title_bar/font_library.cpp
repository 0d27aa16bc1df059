// fcft's start and stop, counted, so that tests and the window may each own
// one.
#include "platform/wayland/title_bar/font_library.h"

#include "platform/wayland/title_bar/fcft_calls.h"

namespace platform::wayland {
namespace {

// The program draws on one thread; the count needs no lock.
int& Owners() {
    static int owners = 0;
    return owners;
}

}  // namespace

FontLibrary::FontLibrary() {
    started_ = Owners() > 0 || fcft_calls_init();
    if (started_) {
        ++Owners();
    }
}

FontLibrary::~FontLibrary() {
    if (started_ && --Owners() == 0) {
        fcft_calls_fini();
    }
}

}  // namespace platform::wayland
