// Walking a cursor theme's chain over libwayland-cursor's search path.
#include "platform/wayland/protocol/cursor_themes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "platform/file_descriptor.h"

namespace platform::wayland {
namespace {

namespace fs = std::filesystem;

// libwayland-cursor's list after the user's data folder, with the icon
// folder Debian builds it with (ICONDIR) last.
constexpr std::string_view kLibraryPath =
    "~/.icons:/usr/share/icons:/usr/share/pixmaps:~/.cursors:/usr/share/cursors/xorg-x11:"
    "/usr/share/icons";
constexpr std::string_view kDataHomeFallback = "~/.local/share";

// Splits at ':', keeping empty entries, as the library walks a path list.
std::vector<std::string> SplitAtColons(std::string_view list) {
    std::vector<std::string> entries;
    for (std::size_t start = 0;;) {
        const std::size_t colon = list.find(':', start);
        entries.emplace_back(list.substr(start, colon - start));
        if (colon == std::string_view::npos) {
            return entries;
        }
        start = colon + 1;
    }
}

// A theme's name ends at a colon, as the library builds its folder's name.
std::string_view ThemeName(std::string_view theme) { return theme.substr(0, theme.find(':')); }

// The theme's folder under a path entry, as the library names it: entry,
// a slash, the theme (an empty theme names the entry's own folder).
fs::path ThemeFolder(const fs::path& entry, std::string_view theme) {
    return fs::path(entry.string() + "/" + std::string(ThemeName(theme)));
}

bool White(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool Separator(char c) { return c == ',' || c == ';'; }

// The themes an Inherits= line names; none when the file has no such line.
// An empty list still names one theme, the empty one: the library reads
// the value as a colon-separated list, which then has one empty entry.
std::optional<std::vector<std::string>> InheritsIn(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::string_view rest = line;
        if (!rest.starts_with("Inherits")) {
            continue;
        }
        rest.remove_prefix(8);
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        if (rest.empty() || rest.front() != '=') {
            continue;
        }
        rest.remove_prefix(1);
        std::vector<std::string> names;
        std::string name;
        for (const char c : rest) {
            if (White(c) || Separator(c)) {
                if (!name.empty()) {
                    names.push_back(std::exchange(name, {}));
                }
            } else {
                name += c;
            }
        }
        if (!name.empty()) {
            names.push_back(name);
        }
        if (names.empty()) {
            names.emplace_back();
        }
        return names;
    }
    return std::nullopt;
}

class Walk {
  public:
    explicit Walk(const std::vector<fs::path>& path) : path_(path) {}

    ThemeChain Run(std::string_view theme) {
        Visit(std::string(ThemeName(theme)));
        return std::move(chain_);
    }

  private:
    // Depth first, as the library recurses; the themes on the way down are
    // the ones a loop comes back to.
    void Visit(const std::string& theme) {
        if (!chain_.Problem.empty()) {
            return;
        }
        if (std::find(way_.begin(), way_.end(), theme) != way_.end()) {
            way_.push_back(theme);
            chain_.Problem = "inherits itself (" + Way() + ")";
            return;
        }
        way_.push_back(theme);
        if (static_cast<int>(way_.size()) > kMaxThemeDepth + 1 || ++read_ > kMaxThemesRead) {
            chain_.Problem = "inherits more than " + std::to_string(kMaxThemeDepth) + " deep or " +
                             std::to_string(kMaxThemesRead) + " in all (" + Way() + ")";
            return;
        }
        if (std::find(chain_.Themes.begin(), chain_.Themes.end(), theme) == chain_.Themes.end()) {
            chain_.Themes.push_back(theme);
        }
        for (const std::string& inherited : Inherited(theme)) {
            Visit(std::string(ThemeName(inherited)));
        }
        way_.pop_back();
    }

    std::vector<std::string> Inherited(const std::string& theme) const {
        for (const fs::path& entry : path_) {
            if (auto names = InheritsIn(ThemeFolder(entry, theme) / "index.theme")) {
                return *names;
            }
        }
        return {};
    }

    std::string Way() const {
        std::string text;
        for (const std::string& theme : way_) {
            text += (text.empty() ? "" : " > ") + theme;
        }
        return text;
    }

    const std::vector<fs::path>& path_;
    ThemeChain chain_;
    std::vector<std::string> way_;  // from the theme asked for down to the one read
    int read_ = 0;
};

}  // namespace

std::vector<fs::path> CursorSearchPath() {
    std::string list;
    if (const char* set = std::getenv("XCURSOR_PATH")) {
        list = set;
    } else {
        const char* data = std::getenv("XDG_DATA_HOME");
        list = std::string(data != nullptr && *data == '/' ? data : kDataHomeFallback) +
               "/icons:" + std::string(kLibraryPath);
    }
    const char* home = std::getenv("HOME");
    std::vector<fs::path> path;
    for (const std::string& entry : SplitAtColons(list)) {
        if (!entry.starts_with('~')) {
            path.emplace_back(entry);
        } else if (home != nullptr) {
            path.emplace_back(std::string(home) + "/" + entry.substr(1));
        }
    }
    return path;
}

ThemeChain WalkThemeChain(std::string_view theme, const std::vector<fs::path>& path) {
    return Walk(path).Run(theme.empty() ? "default" : theme);
}

std::optional<fs::path> FindCursor(const ThemeChain& chain, const std::vector<fs::path>& path,
                                   std::string_view cursor) {
    for (const std::string& theme : chain.Themes) {
        for (const fs::path& entry : path) {
            fs::path file = ThemeFolder(entry, theme) / "cursors" / cursor;
            std::error_code error;
            if (fs::is_regular_file(file, error)) {
                return file;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ReadCursorFile(const fs::path& file) {
    const FileDescriptor fd(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat status {};
    if (!fd.Valid() || fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > kMaxCursorFileBytes) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;  // cut short as it was read: what there was, for the reader to check
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace platform::wayland
