// Cursor themes that loop, in a home folder of a test's own: the default
// theme inheriting itself, or XCURSOR_THEME=a where a and b inherit each
// other; and the one line the program says of each.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/program_run.h"

namespace apptest {

struct LoopingThemes {
    const char* Name;
    std::vector<std::pair<std::string, std::string>>
        Inherits;                      // a theme in ~/.icons, its Inherits=
    std::optional<std::string> Theme;  // XCURSOR_THEME
    const char* Line;
};

void PrintTo(const LoopingThemes& t, std::ostream* out);

// The two cases, for testing::ValuesIn, and their names.
std::vector<LoopingThemes> AllLoopingThemes();
std::string LoopingThemesName(const testing::TestParamInfo<LoopingThemes>& p);

// Writes the themes into home's ~/.icons and returns the environment that
// has the program look for its cursors there alone.
Environment LoopingThemesHome(const std::filesystem::path& home, const LoopingThemes& themes);

}  // namespace apptest
