// Cursor themes on disk, as libwayland-cursor finds them: its search path,
// a theme's Inherits= chain, and the file each cursor comes from. The
// library (1.21) follows Inherits= by recursion without a bound, so that a
// theme that inherits itself, or two that inherit each other, overflow its
// stack; the chain is walked here first, with the themes on the way kept,
// and a loop or a chain too deep is told instead of loaded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::wayland {

// Bounds on a theme's chain: real ones are two or three deep (a theme, the
// desktop's theme under it, hicolor), and a theme read twice through two
// branches is read twice by the library too, so the number of themes read
// is bounded as well as the depth.
inline constexpr int kMaxThemeDepth = 16;
inline constexpr int kMaxThemesRead = 64;

// The folders themes are looked for in, in order: XCURSOR_PATH where set
// (even empty), otherwise $XDG_DATA_HOME/icons (~/.local/share/icons when it
// is unset or not absolute) followed by libwayland-cursor's own list,
// "~/.icons:/usr/share/icons:/usr/share/pixmaps:~/.cursors:
// /usr/share/cursors/xorg-x11:/usr/share/icons" as Debian builds it. "~" is
// HOME; an entry starting with it is left out where HOME is unset.
std::vector<std::filesystem::path> CursorSearchPath();

struct ThemeChain {
    // The themes in the order the library reads them, each once: the theme,
    // then what it inherits, depth first.
    std::vector<std::string> Themes;
    // Empty when the chain can be loaded; otherwise why not, for a message:
    // "inherits itself (a > b > a)" or "inherits more than 16 deep (...)".
    std::string Problem;
};

// The chain of the named theme ("default" when the name is empty), over
// the search path: each theme's Inherits= from the first of its folders
// whose index.theme has the line, the names split at ',', ';' and white
// space, as the library reads them.
ThemeChain WalkThemeChain(std::string_view theme, const std::vector<std::filesystem::path>& path);

// The file the library would take the named cursor from: the first theme
// of the chain that has it, in the first folder of the path that has it.
std::optional<std::filesystem::path> FindCursor(const ThemeChain& chain,
                                                const std::vector<std::filesystem::path>& path,
                                                std::string_view cursor);

// Larger than any cursor file of a theme (Adwaita's largest, an animation,
// is 4 MB): a larger one is not read.
inline constexpr std::uint64_t kMaxCursorFileBytes = 16U << 20U;

// The bytes of a cursor file; nothing when it cannot be read, is no regular
// file (a pipe would block the window), or is larger than the bound.
std::optional<std::vector<std::uint8_t>> ReadCursorFile(const std::filesystem::path& file);

}  // namespace platform::wayland
