#include "tests/app/cursor_homes.h"

#include <fstream>

namespace apptest {

void PrintTo(const LoopingThemes& t, std::ostream* out) { *out << t.Name; }

std::vector<LoopingThemes> AllLoopingThemes() {
    return {LoopingThemes{"DefaultInheritsItself",
                          {{"default", "default"}},
                          std::nullopt,
                          "gravity: the cursor theme default inherits itself "
                          "(default > default); the pointer keeps the "
                          "compositor's cursor\n"},
            LoopingThemes{"TwoInheritEachOther",
                          {{"a", "b"}, {"b", "a"}},
                          "a",
                          "gravity: the cursor theme a inherits itself (a > b > "
                          "a); the pointer keeps the compositor's cursor\n"}};
}

std::string LoopingThemesName(const testing::TestParamInfo<LoopingThemes>& p) {
    return p.param.Name;
}

Environment LoopingThemesHome(const std::filesystem::path& home, const LoopingThemes& themes) {
    for (const auto& [theme, inherits] : themes.Inherits) {
        std::filesystem::create_directories(home / ".icons" / theme);
        std::ofstream(home / ".icons" / theme / "index.theme")
            << "[Icon Theme]\nName=" << theme << "\nInherits=" << inherits << "\n";
    }
    return {{"HOME", home.string()},
            {"XCURSOR_THEME", themes.Theme},
            {"XCURSOR_PATH", std::nullopt},
            {"XDG_DATA_HOME", std::nullopt}};
}

}  // namespace apptest
