// Cursor themes as folders on disk (a tiny fixture of themes in a temporary
// folder): the chain walked over the search path, loops and chains too deep
// told, each cursor's file found where libwayland-cursor would take it; and
// the cursor's image placed at the cursor size at every scale.
#include "platform/wayland/protocol/cursor.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wayland/protocol/cursor_themes.h"

namespace {

namespace fs = std::filesystem;
using platform::Size;
using platform::wayland::CursorPlacement;
using platform::wayland::CursorSearchPath;
using platform::wayland::FindCursor;
using platform::wayland::PlaceCursor;
using platform::wayland::WalkThemeChain;

// Two folders of the search path, "user" before "system"; a file is
// "FOLDER/THEME/index.theme" with its Inherits= value, or a cursor's
// "FOLDER/THEME/cursors/NAME".
struct ChainCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> IndexFiles;  // path, Inherits value
    std::vector<std::string> Cursors;                             // paths
    const char* Theme;
    std::vector<std::string> Themes;  // the chain, when sound
    const char* Problem;              // otherwise
    const char* LeftPtrFrom;          // the folder and theme left_ptr comes from, or ""
};

void PrintTo(const ChainCase& c, std::ostream* out) { *out << c.Name; }

// Made as the cases are instantiated: the vectors may throw.
std::vector<ChainCase> Chains() {
    return {
        {"NoTheme", {}, {}, "default", {"default"}, "", ""},
        {"InheritsTheSystemTheme",
         {{"user/default", "Adwaita"}},
         {"system/Adwaita/cursors/left_ptr"},
         "",
         {"default", "Adwaita"},
         "",
         "system/Adwaita"},
        // The first folder whose index.theme has the line gives it; a cursor
        // comes from the theme first in the chain, in the first folder.
        {"FirstIndexWithTheLineCounts",
         {{"user/a", "b"}, {"system/a", "c"}},
         {"system/a/cursors/left_ptr", "user/b/cursors/left_ptr"},
         "a",
         {"a", "b"},
         "",
         "system/a"},
        {"SeparatorsAndWhiteSpace",
         {{"user/a", " b ;c,\td "}},
         {"system/d/cursors/left_ptr"},
         "a",
         {"a", "b", "c", "d"},
         "",
         "system/d"},
        // Read twice through two branches, as the library reads it: no loop.
        {"Diamond",
         {{"user/a", "b,c"}, {"user/b", "c"}},
         {"user/c/cursors/left_ptr"},
         "a",
         {"a", "b", "c"},
         "",
         "user/c"},
        {"InheritsItself",
         {{"user/default", "default"}},
         {},
         "",
         {},
         "inherits itself (default > default)",
         ""},
        {"TwoInheritEachOther",
         {{"user/a", "b"}, {"system/b", "a"}},
         {},
         "a",
         {},
         "inherits itself (a > b > a)",
         ""},
        {"LoopFurtherDown",
         {{"user/a", "hicolor,b"}, {"user/b", "c"}, {"user/c", "b"}},
         {},
         "a",
         {},
         "inherits itself (a > b > c > b)",
         ""},
    };
}

class CursorThemeChainTest : public testing::TestWithParam<ChainCase> {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("gravity-test-themes-" + std::to_string(getpid()));
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    void Write(const std::string& relative, const std::string& text) const {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }
    std::vector<fs::path> Path() const { return {root_ / "user", root_ / "system"}; }

    fs::path root_;
};

TEST_P(CursorThemeChainTest, WalksTheChainAndFindsTheCursor) {
    const ChainCase& c = GetParam();
    for (const auto& [folder, inherits] : c.IndexFiles) {
        Write(folder + "/index.theme", "[Icon Theme]\nName=x\nInherits=" + inherits + "\n");
    }
    for (const std::string& cursor : c.Cursors) {
        Write(cursor, "not read here");
    }
    const auto chain = WalkThemeChain(c.Theme, Path());
    EXPECT_EQ(chain.Problem, c.Problem);
    if (*c.Problem != '\0') {
        return;
    }
    EXPECT_EQ(chain.Themes, c.Themes);
    const std::optional<fs::path> found = FindCursor(chain, Path(), "left_ptr");
    if (*c.LeftPtrFrom == '\0') {
        EXPECT_FALSE(found) << *found;
    } else {
        EXPECT_EQ(found, root_ / c.LeftPtrFrom / "cursors" / "left_ptr");
    }
}

INSTANTIATE_TEST_SUITE_P(Chains, CursorThemeChainTest, testing::ValuesIn(Chains()),
                         [](const testing::TestParamInfo<ChainCase>& p) {
                             return std::string(p.param.Name);
                         });

// A chain one deeper than the bound, t0 > t1 > ... > t17, is not walked.
TEST_F(CursorThemeChainTest, TooDeepAChainIsToldAndNotWalked) {
    constexpr int kThemes = platform::wayland::kMaxThemeDepth + 2;
    for (int i = 0; i + 1 < kThemes; ++i) {
        Write("user/t" + std::to_string(i) + "/index.theme",
              "Inherits=t" + std::to_string(i + 1) + "\n");
    }
    const auto chain = WalkThemeChain("t0", Path());
    EXPECT_TRUE(chain.Problem.starts_with("inherits more than 16 deep")) << chain.Problem;
    Write("user/t" + std::to_string(kThemes - 1) + "/index.theme", "[Icon Theme]\n");
    const auto bounded = WalkThemeChain("t1", Path());
    EXPECT_EQ(bounded.Problem, "");
    EXPECT_EQ(bounded.Themes.size(), static_cast<std::size_t>(kThemes - 1));
}

// libwayland-cursor's own: XCURSOR_PATH as it is, even empty; otherwise the
// user's data folder and the library's list, "~" as HOME.
TEST(CursorSearchPath, IsTheLibrarysOwn) {
    setenv("HOME", "/home/u", 1);
    unsetenv("XCURSOR_PATH");
    unsetenv("XDG_DATA_HOME");
    const std::vector<fs::path> standard{"/home/u//.local/share/icons",
                                         "/home/u//.icons",
                                         "/usr/share/icons",
                                         "/usr/share/pixmaps",
                                         "/home/u//.cursors",
                                         "/usr/share/cursors/xorg-x11",
                                         "/usr/share/icons"};
    EXPECT_EQ(CursorSearchPath(), standard);
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(CursorSearchPath().front(), "/data/icons");
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(CursorSearchPath().front(), "/home/u//.local/share/icons");
    setenv("XCURSOR_PATH", "/a:~/b", 1);
    EXPECT_EQ(CursorSearchPath(), (std::vector<fs::path>{"/a", "/home/u//b"}));
    unsetenv("HOME");
    EXPECT_EQ(CursorSearchPath(), std::vector<fs::path>{"/a"});
    setenv("XCURSOR_PATH", "", 1);
    EXPECT_EQ(CursorSearchPath(), std::vector<fs::path>{""});
    unsetenv("XCURSOR_PATH");
    unsetenv("XDG_DATA_HOME");
}

// The image the theme had nearest the cursor size times the scale, at the
// cursor size: by the buffer scale where it divides the image into that,
// by a viewport otherwise, and without a viewporter at the buffer scale
// that comes nearest.
struct PlacementCase {
    const char* Name;
    Size Image;
    int Scale;
    bool Viewporter;
    CursorPlacement Placed;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.Name; }

const PlacementCase kPlacements[] = {
    {"Scale1", {24, 24}, 1, true, {1, std::nullopt, 6, 3}},
    {"Scale2", {48, 48}, 2, true, {2, std::nullopt, 6, 3}},
    {"Scale3ThemeHas72", {72, 72}, 3, false, {3, std::nullopt, 6, 3}},
    {"Scale3NearestIs64", {64, 64}, 3, true, {1, Size{24, 24}, 6, 3}},
    {"Scale3NearestIs64NoViewporter", {64, 64}, 3, false, {2, std::nullopt, 8, 4}},
    {"Scale2NearestIs32", {32, 32}, 2, true, {1, Size{24, 24}, 6, 3}},
    {"Scale1NearestIs32", {32, 32}, 1, true, {1, Size{24, 24}, 6, 3}},
    {"Scale1NearestIs32NoViewporter", {32, 32}, 1, false, {1, std::nullopt, 8, 4}},
    {"TallerThanWide", {32, 48}, 1, true, {1, Size{24, 36}, 6, 5}},
};

class CursorPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(CursorPlacementTest, ShowsTheCursorSize) {
    const PlacementCase& c = GetParam();
    // The hotspot a quarter and an eighth of the way in.
    EXPECT_EQ(PlaceCursor(c.Image, c.Image.W / 4, c.Image.H / 8, 24, c.Scale, c.Viewporter),
              c.Placed);
}

INSTANTIATE_TEST_SUITE_P(Placements, CursorPlacementTest, testing::ValuesIn(kPlacements),
                         [](const testing::TestParamInfo<PlacementCase>& p) {
                             return std::string(p.param.Name);
                         });

}  // namespace
