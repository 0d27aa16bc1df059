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
// the file of each of the nine is found in it, and the library loads a
// theme of just those: a folder of links to them, made for the load and
// removed after it. Measured on weston, from the pointer's enter to its
// cursor set: about 2 ms in all at 24 pixels (the walk 0.5 ms), a fifth of
// a 10 ms tick, once.
#include "platform/wayland/protocol/cursor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/wayland/protocol/connection.h"
#include "platform/wayland/protocol/cursor_themes.h"

namespace platform::wayland {
namespace {

namespace fs = std::filesystem;

// Pixels of a cursor at scale 1 where the desktop does not say (XCURSOR_SIZE):
// the size libwayland-cursor, GTK and Qt take by default.
constexpr int kDefaultCursorSize = 24;
constexpr int kLargestCursorSize = 256;  // beyond any theme's; keeps a bad setting in range
// The theme of links to the cursors the window shows, in its folder.
constexpr const char* kLinkedTheme = "gravity-cursors";

// The theme's name as the desktop set it; none is libwayland-cursor's
// default theme, with its own few images where that has none.
const char* ThemeName() {
    const char* named = std::getenv("XCURSOR_THEME");
    return named != nullptr && *named != '\0' ? named : nullptr;
}

// An environment variable set while this lives, and then as it was.
class VariableWhile {
  public:
    VariableWhile(const char* name, const std::string& value) : name_(name) {
        if (const char* was = std::getenv(name)) {
            was_ = was;
        }
        setenv(name, value.c_str(), 1);
    }
    VariableWhile(const VariableWhile&) = delete;
    VariableWhile& operator=(const VariableWhile&) = delete;
    ~VariableWhile() {
        if (was_) {
            setenv(name_, was_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> was_;
};

// A folder of its own in the user's runtime folder (memory, private), or
// the system's temporary one; removed with what it holds.
class LinkFolder {
  public:
    LinkFolder() {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::string name = std::string(runtime != nullptr && *runtime == '/' ? runtime : "/tmp") +
                           "/gravity-cursors-XXXXXX";
        if (mkdtemp(name.data()) != nullptr) {
            path_ = name;
        }
    }
    LinkFolder(const LinkFolder&) = delete;
    LinkFolder& operator=(const LinkFolder&) = delete;
    ~LinkFolder() {
        std::error_code ignored;
        if (!path_.empty()) {
            fs::remove_all(path_, ignored);
        }
    }

    // The links, in a theme's cursors folder; false when they cannot be made.
    bool Link(const std::vector<std::pair<std::string, std::string>>& files) const {
        std::error_code error;
        const fs::path cursors = path_ / kLinkedTheme / "cursors";
        if (path_.empty() || !fs::create_directories(cursors, error)) {
            return false;
        }
        return std::all_of(files.begin(), files.end(), [&](const auto& file) {
            fs::create_symlink(file.second, cursors / file.first, error);
            return !error;
        });
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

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
    const LinkFolder folder;
    if (folder.Link(*files_)) {
        // Only libwayland-cursor reads the variable, and only in this call:
        // the program has no other thread.
        const VariableWhile path("XCURSOR_PATH", folder.Path().string());
        theme_.reset(wl_cursor_theme_load(kLinkedTheme, size, connection_.Shm()));
    } else {
        // Where no folder can be made, the whole theme: slower, and as
        // safe, its chain having been walked.
        theme_.reset(wl_cursor_theme_load(ThemeName(), size, connection_.Shm()));
    }
}

wl_cursor_image* CursorTheme::Image(const char* name, int scale) {
    if (scale != scale_) {
        theme_.reset();
        scale_ = scale;
        Load(scale);
    }
    if (!theme_) {
        return nullptr;
    }
    wl_cursor* cursor = wl_cursor_theme_get_cursor(theme_.get(), name);
    return cursor != nullptr && cursor->image_count > 0 ? cursor->images[0] : nullptr;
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
    wl_cursor_image* image = theme.Image(name, scale);
    if (image == nullptr) {
        return;  // the pointer keeps whatever the compositor shows
    }
    serial_ = serial;
    name_ = name;
    scale_ = scale;
    const Connection& connection = theme.Compositor();
    if (!surface_) {
        surface_.reset(wl_compositor_create_surface(connection.Compositor()));
    }
    const auto width = static_cast<int>(image->width);
    const auto height = static_cast<int>(image->height);
    const CursorPlacement placement = PlaceCursor(
        {width, height}, static_cast<int>(image->hotspot_x), static_cast<int>(image->hotspot_y),
        CursorSize(), scale, connection.Viewporter() != nullptr);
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
    wl_surface_attach(surface_.get(), wl_cursor_image_get_buffer(image), 0, 0);
    wl_surface_damage_buffer(surface_.get(), 0, 0, width, height);
    wl_surface_commit(surface_.get());
    wl_pointer_set_cursor(pointer, serial, surface_.get(), placement.HotspotX, placement.HotspotY);
}

}  // namespace platform::wayland
