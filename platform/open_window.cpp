// Chooses the window system: the Wayland compositor that the session names,
// otherwise X.
#include <cstdlib>
#include <string>

#include "platform/backends.h"
#include "platform/window_system.h"

namespace platform {
namespace {

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

// A session that names no compositor but has an X display is an X session,
// or one where the user chose X by unsetting WAYLAND_DISPLAY: the default
// socket is tried only when there is no X display either.
std::unique_ptr<Window> OpenWindow(const WindowDesign& design, Clock& clock) {
    std::string wayland = "no Wayland compositor (WAYLAND_DISPLAY is not set)";
    if (Set("WAYLAND_DISPLAY") || !Set("DISPLAY")) {
        if (auto window = OpenWaylandWindow(design, clock, wayland)) {
            return window;
        }
    }
    try {
        return OpenX11Window(design, clock);
    } catch (const Error& x) {
        throw Error("cannot open a window: " + wayland + " and " + x.what());
    }
}

}  // namespace platform
