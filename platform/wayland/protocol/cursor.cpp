// Loading the cursor theme and setting a pointer's image.
#include "platform/wayland/protocol/cursor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/wayland/protocol/connection.h"

namespace platform::wayland {
namespace {

// Pixels of a cursor at scale 1 where the desktop does not say (XCURSOR_SIZE):
// the size libwayland-cursor, GTK and Qt take by default.
constexpr int kDefaultCursorSize = 24;
constexpr int kLargestCursorSize = 256;  // beyond any theme's; keeps a bad setting in range

int CursorSize() {
    const char* size = std::getenv("XCURSOR_SIZE");
    if (size == nullptr || *size == '\0') {
        return kDefaultCursorSize;
    }
    const long value = std::strtol(size, nullptr, 10);
    return value > 0 ? static_cast<int>(std::min<long>(value, kLargestCursorSize))
                     : kDefaultCursorSize;
}

}  // namespace

void CursorTheme::Load(int scale) {
    if (loaded_ && scale_ == scale) {
        return;
    }
    // The theme's name as the desktop set it; none is libwayland-cursor's
    // default theme, with its own few images where that has none.
    const char* named = std::getenv("XCURSOR_THEME");
    theme_.reset(wl_cursor_theme_load(named != nullptr && *named != '\0' ? named : nullptr,
                                      CursorSize() * scale, connection_.Shm()));
    loaded_ = true;
    scale_ = scale;
}

wl_cursor_image* CursorTheme::Image(const char* name) const {
    if (!theme_) {
        return nullptr;
    }
    wl_cursor* cursor = wl_cursor_theme_get_cursor(theme_.get(), name);
    return cursor != nullptr && cursor->image_count > 0 ? cursor->images[0] : nullptr;
}

void PointerCursor::Show(const CursorTheme& theme, wl_pointer* pointer, std::uint32_t serial,
                         const char* name, int scale) {
    if (serial == serial_ && name == name_ && scale == scale_) {
        return;
    }
    wl_cursor_image* image = theme.Image(name);
    if (image == nullptr) {
        return;  // the pointer keeps whatever the compositor shows
    }
    serial_ = serial;
    name_ = name;
    scale_ = scale;
    if (!surface_) {
        surface_.reset(wl_compositor_create_surface(theme.Compositor().Compositor()));
    }
    // A theme without the size for the scale gives its nearest: shown at
    // scale 1 rather than with a buffer the scale does not divide.
    const auto width = static_cast<int>(image->width);
    const auto height = static_cast<int>(image->height);
    const int bufferScale = width % scale == 0 && height % scale == 0 ? scale : 1;
    wl_surface_set_buffer_scale(surface_.get(), bufferScale);
    wl_surface_attach(surface_.get(), wl_cursor_image_get_buffer(image), 0, 0);
    wl_surface_damage_buffer(surface_.get(), 0, 0, width, height);
    wl_surface_commit(surface_.get());
    wl_pointer_set_cursor(pointer, serial, surface_.get(),
                          static_cast<std::int32_t>(image->hotspot_x) / bufferScale,
                          static_cast<std::int32_t>(image->hotspot_y) / bufferScale);
}

}  // namespace platform::wayland
