// Loading the cursor theme and setting a pointer's image.
//
// When: a theme is loaded as the first pointer enters one of the window's
// surfaces, so that a window no pointer visits (a desktop without a mouse,
// a window that stays on another workspace) reads none. That is as the
// pointer's events are dispatched, between frames, never as one is drawn;
// and it is made cheap enough not to hold up the frames there.
// libwayland-cursor reads every cursor of a theme and of the themes it
// inherits (Adwaita: 124 files, 10 ms at 24 pixels, 40 ms at 48, 70 ms at
// 72), while the window shows nine. So the theme's chain is walked here
// (which also finds a loop the library would recurse into without end),
// the file of each of the nine is found in it, and those nine files are
// read here, one image each, into buffers of the program's own. Nothing is
// written to disk and the environment is left alone. Measured on weston
// (x11 backend, pixman) in the client's WAYLAND_DEBUG log, from the
// pointer's first enter to its cursor set, median of five runs: 0.7 ms at
// 24 pixels, 0.8 at 48, 0.9 at 72: once, a tenth of a 10 ms tick.
#include "platform/wayland/protocol/cursor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/wayland/images/cursor_file.h"
#include "platform/wayland/protocol/connection.h"
#include "platform/wayland/protocol/cursor_themes.h"

namespace platform::wayland {
namespace {

namespace fs = std::filesystem;

// Pixels of a cursor at scale 1 where the desktop does not say (XCURSOR_SIZE):
// the size libwayland-cursor, GTK and Qt take by default.
constexpr int kDefaultCursorSize = 24;
constexpr int kLargestCursorSize = 256;  // beyond any theme's; keeps a bad setting in range

// The theme's name as the desktop set it; none is libwayland-cursor's
// default theme, with its own few images where that has none.
const char* ThemeName() {
    const char* named = std::getenv("XCURSOR_THEME");
    return named != nullptr && *named != '\0' ? named : nullptr;
}

}  // namespace

int CursorSize() {
    const char* size = std::getenv("XCURSOR_SIZE");
    if (size == nullptr || *size == '\0') {
        return kDefaultCursorSize;
    }
    const long value = std::strtol(size, nullptr, 10);
    return value > 0 ? static_cast<int>(std::min<long>(value, kLargestCursorSize))
                     : kDefaultCursorSize;
}

bool CursorTheme::Resolve() {
    if (files_ || refused_) {
        return !refused_;
    }
    const std::vector<fs::path> path = CursorSearchPath();
    const char* named = ThemeName();
    const ThemeChain chain = WalkThemeChain(named != nullptr ? named : "", path);
    if (!chain.Problem.empty()) {
        refused_ = true;
        static_cast<void>(std::fprintf(
            stderr, "%s: the cursor theme %s %s; the pointer keeps the compositor's cursor\n",
            program_.c_str(), named != nullptr ? named : "default", chain.Problem.c_str()));
        return false;
    }
    files_.emplace();
    for (const std::string& name : names_) {
        if (const std::optional<fs::path> file = FindCursor(chain, path, name)) {
            files_->emplace_back(name, file->string());
        }
    }
    return true;
}

void CursorTheme::Load(int scale) {
    if (!Resolve()) {
        return;
    }
    const int size = CursorSize() * scale;
    if (files_->empty()) {
        // No theme on the path has any of the cursors, as where none is
        // installed: libwayland-cursor's own images, an arrow and resize
        // arrows, rather than whatever the compositor last showed (a
        // pointer's image is undefined on entering until the client sets
        // one). The library walks the same chain, known by now to end, and
        // where no theme is installed finds nothing there to read.
        builtIn_.reset(wl_cursor_theme_load(ThemeName(), size, connection_.Shm()));
        return;
    }
    std::vector<std::pair<std::string, CursorImage>> images;
    for (const auto& [name, file] : *files_) {
        const std::optional<std::vector<std::uint8_t>> bytes = ReadCursorFile(file);
        std::optional<CursorImage> image =
            bytes ? ReadCursorImage(*bytes, static_cast<std::uint32_t>(size)) : std::nullopt;
        if (image) {
            images.emplace_back(name, std::move(*image));
        }
    }
    buffers_.emplace(connection_, images);
}

std::optional<CursorPicture> CursorTheme::Image(const char* name, int scale) {
    if (scale != scale_) {
        buffers_.reset();
        builtIn_.reset();
        scale_ = scale;
        Load(scale);
    }
    if (buffers_) {
        return buffers_->Find(name);
    }
    wl_cursor* cursor = builtIn_ ? wl_cursor_theme_get_cursor(builtIn_.get(), name) : nullptr;
    if (cursor == nullptr || cursor->image_count == 0) {
        return std::nullopt;
    }
    wl_cursor_image* image = cursor->images[0];
    return CursorPicture{wl_cursor_image_get_buffer(image),
                         {static_cast<int>(image->width), static_cast<int>(image->height)},
                         static_cast<int>(image->hotspot_x),
                         static_cast<int>(image->hotspot_y),
                         true};
}

// Themes draw an image at its nominal size (Adwaita's come in 24, 32, 48,
// 64 and 96), so the image's width is taken for the size it was made for.
CursorPlacement PlaceCursor(Size image, int hotspotX, int hotspotY, int cursorSize, int scale,
                            bool viewporter) {
    const auto divides = [&](int s) { return image.W % s == 0 && image.H % s == 0; };
    if (divides(scale) && image.W / scale == cursorSize) {
        return {scale, std::nullopt, hotspotX / scale, hotspotY / scale};
    }
    if (viewporter && image.W > 0) {
        const auto logical = [&](int pixels) {
            return static_cast<int>((static_cast<long>(pixels) * cursorSize + image.W / 2) /
                                    image.W);
        };
        return {1, Size{cursorSize, std::max(1, logical(image.H))}, logical(hotspotX),
                logical(hotspotY)};
    }
    // Without a viewport, the buffer scale that comes nearest the size.
    int best = 1;
    for (int s = 1; s <= std::max(1, scale); ++s) {
        if (divides(s) &&
            std::abs(image.W / s - cursorSize) < std::abs(image.W / best - cursorSize)) {
            best = s;
        }
    }
    return {best, std::nullopt, hotspotX / best, hotspotY / best};
}

void PointerCursor::Show(CursorTheme& theme, wl_pointer* pointer, std::uint32_t serial,
                         const char* name, int scale) {
    if (serial == serial_ && name == name_ && scale == scale_) {
        return;
    }
    const std::optional<CursorPicture> image = theme.Image(name, scale);
    if (!image) {
        return;  // the pointer keeps whatever the compositor shows
    }
    serial_ = serial;
    name_ = name;
    scale_ = scale;
    const Connection& connection = theme.Compositor();
    if (!surface_) {
        surface_.reset(wl_compositor_create_surface(connection.Compositor()));
    }
    const CursorPlacement placement =
        image->OneSize ? CursorPlacement{1, std::nullopt, image->HotspotX, image->HotspotY}
                       : PlaceCursor(image->Pixels, image->HotspotX, image->HotspotY, CursorSize(),
                                     scale, connection.Viewporter() != nullptr);
    if (placement.Viewport && !viewport_) {
        viewport_.reset(wp_viewporter_get_viewport(connection.Viewporter(), surface_.get()));
    }
    if (viewport_) {
        // -1 a side unsets the destination: the buffer scale gives the size.
        wp_viewport_set_destination(viewport_.get(),
                                    placement.Viewport ? placement.Viewport->W : -1,
                                    placement.Viewport ? placement.Viewport->H : -1);
    }
    wl_surface_set_buffer_scale(surface_.get(), placement.BufferScale);
    wl_surface_attach(surface_.get(), image->Buffer, 0, 0);
    wl_surface_damage_buffer(surface_.get(), 0, 0, image->Pixels.W, image->Pixels.H);
    wl_surface_commit(surface_.get());
    wl_pointer_set_cursor(pointer, serial, surface_.get(), placement.HotspotX, placement.HotspotY);
}

}  // namespace platform::wayland
