// The program's own title bar and resize band under a pointer, as a user
// uses them: the program on a weston that runs on a private X server, which
// gives weston a pointer that XTest moves and clicks. The window is looked
// at through weston's screenshots and its protocol log.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xtest.h>

#include "platform/layers.h"
#include "platform/wayland/title_bar/decoration_layout.h"
#include "platform/wayland/title_bar/decoration_settings.h"
#include "tests/app/cursor_homes.h"
#include "tests/app/picture.h"
#include "tests/app/program_run.h"
#include "tests/app/wayland_run.h"
#include "tests/support/weston.h"
#include "tests/support/x_server.h"

namespace {

using platform::wayland::CursorOf;
using platform::wayland::Part;
using platform::wayland::decoration::kBarHeight;
using platform::wayland::decoration::kButtonWidth;
using platform::wayland::decoration::kResizeBorder;
using testsupport::Eventually;

// Room to move and resize a restored window of the designed size in.
constexpr int kScreenWidth = 1600, kScreenHeight = 1200;

// The drawing area on the screen, which covers the window's content.
struct Area {
    int X = 0, Y = 0, Width = 0, Height = 0;
    friend bool operator==(const Area&, const Area&) = default;
};

std::string Describe(const std::optional<Area>& area) {
    if (!area) {
        return "not on the screen";
    }
    return std::to_string(area->Width) + "x" + std::to_string(area->Height) + " at " +
           std::to_string(area->X) + "," + std::to_string(area->Y);
}

// weston at a whole scale on a private X server of its output's device size.
class WestonWithAPointer {
  protected:
    // The output's size in logical pixels.
    explicit WestonWithAPointer(int scale = 1, int width = kScreenWidth, int height = kScreenHeight)
        : x_({.Width = width * scale, .Height = height * scale}),
          weston_(
              {.Width = width, .Height = height, .Scale = scale, .XDisplay = x_.Display().c_str()}),
          corner_{width * scale - 1, height * scale - 1} {}

    // weston on X moves its pointer by the distance between X's motion
    // events: a first one to the origin takes weston's pointer to the
    // output's corner, where X's then is too, and from then on the two go
    // together.
    void Start(const apptest::Environment& env = {}) {
        apptest::StartOn(weston_, log_, program_, env);
        MoveTo({0, 0});
    }

    // The drawing area on a screenshot.
    std::optional<Area> AreaOnScreen() const {
        const std::optional<apptest::Rectangle> r = apptest::DrawingArea(weston_.Screenshot());
        if (!r) {
            return std::nullopt;
        }
        return Area{r->Left, r->Top, r->Right - r->Left, r->Bottom - r->Top};
    }

    // Waits until the area is as the check wants it; returns it as seen last.
    template <class Check>
    std::optional<Area> AreaWhen(Check check) const {
        std::optional<Area> area;
        Eventually(
            [&] {
                area = AreaOnScreen();
                return check(area);
            },
            apptest::kStartDeadline);
        return area;
    }

    // Where on the screen the part of the window is, from where its area
    // is: the bar above it, in the part of the bar that is on the screen,
    // and the band around it.
    static std::pair<int, int> PointOn(Part part, const Area& area) {
        const int barTop = std::max(0, area.Y - kBarHeight);
        const int barMiddle = (barTop + area.Y) / 2;
        const int right = area.X + area.Width;
        const int bottom = area.Y + area.Height;
        const int band = kResizeBorder / 2;
        switch (part) {
            case Part::Close:
                return {right - kButtonWidth / 2, barMiddle};
            case Part::Maximise:
                return {right - 3 * kButtonWidth / 2, barMiddle};
            case Part::Minimise:
                return {right - 5 * kButtonWidth / 2, barMiddle};
            case Part::Right:
                return {right + band, area.Y + area.Height / 2};
            case Part::Bottom:
                return {area.X + area.Width / 2, bottom + band};
            case Part::BottomRight:
                return {right + band, bottom + band};
            default:  // the title, clear of the caption in the bar's middle
                return {area.X + 3 * kButtonWidth, barMiddle};
        }
    }

    void MoveTo(std::pair<int, int> at) const {
        apptest::MovePointer(client_, at.first, at.second);
    }
    // The pointer over the title, over the drawing area and off the window,
    // three times, until the program has seen six enters; the drawing
    // area's middle, or none when the window is not on the screen.
    std::optional<std::pair<int, int>> EnterThreeTimes() {
        const std::optional<Area> area = AreaWhen([](const auto& a) { return a.has_value(); });
        if (!area) {
            return std::nullopt;
        }
        const std::pair<int, int> middle{area->X + area->Width / 2, area->Y + area->Height / 2};
        for (int round = 0; round < 3; ++round) {
            MoveTo(PointOn(Part::Title, *area));
            MoveTo(middle);
            MoveAside();
        }
        const bool entered =
            Eventually([&] { return apptest::ProgramTraffic(log_.Lines()).PointerEnters >= 6; });
        return entered ? std::optional(middle) : std::nullopt;
    }
    // Screenshots show the pointer: it goes to the screen's bottom-right
    // corner, where it hides no part of the area's border that AreaOnScreen
    // reads, its top and left.
    void MoveAside() const { MoveTo(corner_); }
    void Click(std::pair<int, int> at) const {
        MoveTo(at);
        Fake(XCB_BUTTON_PRESS, 1);
        Fake(XCB_BUTTON_RELEASE, 1);
    }
    // Presses at a point and, once the program has asked the compositor for
    // the interactive move or resize (xdg_toplevel's request of that name),
    // moves the pointer by the offset and lets go.
    void Drag(std::pair<int, int> at, int dx, int dy, const std::string& request) const {
        const std::size_t asked = Requests(request);
        MoveTo(at);
        Fake(XCB_BUTTON_PRESS, 1);
        EXPECT_TRUE(Eventually([&] { return Requests(request) > asked; }))
            << "the program did not ask for the " << request;
        MoveTo({at.first + dx, at.second + dy});
        Fake(XCB_BUTTON_RELEASE, 1);
    }

    testsupport::XServer x_;
    testsupport::Weston weston_;
    testsupport::ProtocolLog log_{weston_};
    testsupport::XClient client_{x_.Display()};
    std::optional<testsupport::Process> program_;

  private:
    std::pair<int, int> corner_;  // the screen's last pixel, in X's device pixels

    // XTest's events reach weston in order, and weston passes them on in
    // order, so nothing needs waiting for between them.
    void Fake(std::uint8_t type, std::uint8_t detail) const {
        xcb_test_fake_input(client_.Connection(), type, detail, XCB_CURRENT_TIME, client_.Root(), 0,
                            0, 0);
        client_.Sync();
    }
    std::size_t Requests(const std::string& request) const {
        const std::vector<std::string> lines = log_.Lines();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.find(" rq xdg_toplevel@") != std::string::npos &&
                       line.find("." + request + "(") != std::string::npos;
            }));
    }
};

class ProgramOnWestonWithAPointerTest : public testing::Test, protected WestonWithAPointer {};

TEST_F(ProgramOnWestonWithAPointerTest, ClosingTheWindowEndsWithZero) {
    Start();
    const std::optional<Area> area = AreaWhen([](const auto& a) { return a.has_value(); });
    ASSERT_TRUE(area) << "the window is not on the screen";
    Click(PointOn(Part::Close, *area));
    const auto status = program_->Wait(apptest::kExitDeadline);
    ASSERT_TRUE(status) << "still running after the close button was clicked";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program_->Output(), "");
}

// A step of a user's with the pointer on a part of the window, and the
// drawing area it leaves: its size (none: maximised) and whether it moved
// with the pointer.
struct Step {
    const char* What;
    enum class Do { Click, DoubleClick, Drag } Action;
    Part On;
    int Dx, Dy;           // of a drag
    const char* Request;  // that a drag makes
    std::optional<std::pair<int, int>> Size;
    bool Moves;
};

using Do = Step::Do;

constexpr std::pair<int, int> kDesigned{932, 742};
constexpr std::pair<int, int> kWider{932 + 120, 742};
constexpr std::pair<int, int> kLarger{932 + 120 + 40, 742 + 50};
constexpr std::pair<int, int> kShorter{932 + 120 + 40, 742 + 50 - 40};

// Maximised at first; restored with the button at the designed size; moved
// and resized by the title, an edge and a corner; maximised by a double
// click on the title, restored to the size it had and resized by an edge
// again; maximised with the button; and closed, with status 0.
const Step kSteps[] = {
    {"restore with the button", Do::Click, Part::Maximise, 0, 0, "", kDesigned, false},
    {"drag the title", Do::Drag, Part::Title, 100, 60, "move", kDesigned, true},
    {"drag the right edge", Do::Drag, Part::Right, 120, 30, "resize", kWider, false},
    {"drag the bottom-right corner", Do::Drag, Part::BottomRight, 40, 50, "resize", kLarger, false},
    {"double-click the title", Do::DoubleClick, Part::Title, 0, 0, "", std::nullopt, false},
    {"restore with the button again", Do::Click, Part::Maximise, 0, 0, "", kLarger, false},
    {"drag the bottom edge, restored again", Do::Drag, Part::Bottom, 0, -40, "resize", kShorter,
     false},
    {"maximise with the button", Do::Click, Part::Maximise, 0, 0, "", std::nullopt, false},
};

TEST_F(ProgramOnWestonWithAPointerTest, TitleBarAndBandMoveResizeMaximiseRestoreAndClose) {
    Start();
    const Area maximised{0, kBarHeight, kScreenWidth, kScreenHeight - kBarHeight};
    MoveAside();
    std::optional<Area> area = AreaWhen([&](const auto& a) { return a == maximised; });
    ASSERT_EQ(area, maximised) << "maximised, the area is " << Describe(area);
    // weston on X gives the window the keyboard: the caption is not dimmed.
    EXPECT_TRUE(Eventually([&] {
        const testsupport::Image shot = weston_.Screenshot();  // then the titles it may show
        return apptest::CaptionOnBar(shot, 0, 0, kScreenWidth, 1, log_.Titles(),
                                     {.Active = true, .Maximised = true})
            .has_value();
    })) << "the bar of the active window shows none of the titles";
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.What);
        const Area before = *area;
        const std::pair<int, int> at = PointOn(step.On, before);
        switch (step.Action) {
            case Do::Click:
                Click(at);
                break;
            case Do::DoubleClick:
                Click(at);
                Click(at);
                break;
            case Do::Drag:
                Drag(at, step.Dx, step.Dy, step.Request);
                break;
        }
        MoveAside();
        Area wanted = maximised;
        if (step.Size) {
            wanted = {before.X, before.Y, step.Size->first, step.Size->second};
            wanted.X += step.Moves ? step.Dx : 0;
            wanted.Y += step.Moves ? step.Dy : 0;
        }
        // Where the compositor places a restored window is its own choice.
        const bool placed = step.Size && before == maximised;
        area = AreaWhen([&](const auto& a) {
            return a && a->Width == wanted.Width && a->Height == wanted.Height &&
                   (placed || (a->X == wanted.X && a->Y == wanted.Y));
        });
        ASSERT_TRUE(area && area->Width == wanted.Width && area->Height == wanted.Height)
            << "the area is " << Describe(area) << ", not " << Describe(wanted);
        if (!placed) {
            EXPECT_EQ(*area, wanted) << "the area is " << Describe(area);
        }
    }
    // The content shows the cursor theme's pointer, the band its resize
    // arrows: a cursor set at every entry, and more than one image.
    const apptest::Traffic traffic = apptest::ProgramTraffic(log_.Lines());
    EXPECT_GT(traffic.PointerEnters, 0);
    EXPECT_EQ(traffic.EntersWithoutCursor, 0);
    EXPECT_GE(traffic.CursorImages, 2);
    Click(PointOn(Part::Close, *area));
    const auto status = program_->Wait(apptest::kExitDeadline);
    ASSERT_TRUE(status) << "still running after the close button was clicked";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program_->Output(), "");
}

// Minimised, the window is not shown, the compositor asks for no frame and
// the program commits none; its timer goes on, and its title follows the
// caption once a second.
TEST_F(ProgramOnWestonWithAPointerTest, MinimisedItCommitsNothingWhileItsFramesGoOn) {
    Start();
    const std::optional<Area> area = AreaWhen([](const auto& a) { return a.has_value(); });
    ASSERT_TRUE(area) << "the window is not on the screen";
    Click(PointOn(Part::Minimise, *area));
    ASSERT_FALSE(AreaWhen([](const auto& a) { return !a.has_value(); }))
        << "minimised, the window is still on the screen";
    // A commit made before the compositor hid the window may still be on
    // its way into the log.
    const auto titles = [&] { return log_.Titles().size(); };
    const std::size_t hidden = titles();
    ASSERT_TRUE(Eventually([&] { return titles() > hidden + 1; }, std::chrono::seconds(10)));
    const std::size_t from = log_.Lines().size();
    const std::size_t counted = titles();
    ASSERT_TRUE(Eventually([&] { return titles() >= counted + 4; }, std::chrono::seconds(20)))
        << "the caption stopped while minimised";
    const std::vector<std::string> lines = log_.Lines();
    const apptest::Traffic traffic = apptest::ProgramTraffic(lines, from);
    EXPECT_EQ(traffic.ContentCommits, 0);
    EXPECT_EQ(traffic.FramesAnswered, 0);
    // As the compositor took them in: a little late at times, never early.
    const std::vector<double> times = apptest::TitleTimes(lines, from);
    ASSERT_GE(times.size(), 3U);
    const double seconds = times.back() - times.front();
    EXPECT_LE(static_cast<double>(times.size() - 1), seconds + 1)
        << "titles within " << seconds << " s";
    EXPECT_TRUE(program_->Running()) << program_->Output();
}

// Started maximised and restored by a double click on its bar, the window
// is placed by weston, at random but with the surface in the role inside
// the output, here just as tall as the designed window with its bar: the
// surface starts at the bar's top, so the whole bar is on the screen, at
// every scale, with the caption on it (a surface that started below the bar
// would leave the bar cut off, wherever weston put it).
constexpr int kJustTheWindow = 742 + kBarHeight;

class ProgramOnWestonRestoredTest : public testing::TestWithParam<int>,
                                    protected WestonWithAPointer {
  protected:
    ProgramOnWestonRestoredTest() : WestonWithAPointer(GetParam(), kScreenWidth, kJustTheWindow) {}
};

TEST_P(ProgramOnWestonRestoredTest, TheWholeBarIsOnTheScreen) {
    const int scale = GetParam();
    Start();
    const Area maximised{0, kBarHeight * scale, kScreenWidth * scale,
                         (kJustTheWindow - kBarHeight) * scale};
    MoveAside();
    ASSERT_EQ(AreaWhen([&](const auto& a) { return a == maximised; }), maximised);
    const std::pair<int, int> title{3 * kButtonWidth * scale, kBarHeight * scale / 2};
    Click(title);
    Click(title);
    MoveAside();
    const std::optional<Area> area = AreaWhen([&](const auto& a) {
        return a && a->Width == kDesigned.first * scale && a->Height == kDesigned.second * scale;
    });
    ASSERT_TRUE(area && area->Width == kDesigned.first * scale) << "the area is " << Describe(area);
    EXPECT_GE(area->Y, kBarHeight * scale) << "the bar is cut off: " << Describe(area);
    EXPECT_TRUE(Eventually([&] {
        return apptest::CaptionOnBar(weston_.Screenshot(), area->X, area->Y - kBarHeight * scale,
                                     kDesigned.first, scale, log_.Titles(),
                                     {.Active = true, .Maximised = false})
            .has_value();
    })) << "the bar above the area at "
        << Describe(area) << " shows none of the titles";
    EXPECT_TRUE(program_->Running()) << program_->Output();
}

INSTANTIATE_TEST_SUITE_P(Scales, ProgramOnWestonRestoredTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& p) {
                             return "Scale" + std::to_string(p.param);
                         });

// The program with a home folder of its own, NAME-PID in the temporary
// folder, removed once the program has ended.
class ProgramWithAHomeOfItsOwnTest : public ProgramOnWestonWithAPointerTest {
  protected:
    explicit ProgramWithAHomeOfItsOwnTest(const std::string& name)
        : home_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {}
    void TearDown() override {
        program_.reset();
        std::filesystem::remove_all(home_);
    }

    const std::filesystem::path home_;
};

// Cursor themes that loop, in a home folder of their own: the program says
// so once, leaves the pointer's image to the compositor, and runs on at its
// pace with the pointer over its bar and its drawing area.
class ProgramWithLoopingCursorThemesTest
    : public ProgramWithAHomeOfItsOwnTest,
      public testing::WithParamInterface<apptest::LoopingThemes> {
  protected:
    ProgramWithLoopingCursorThemesTest() : ProgramWithAHomeOfItsOwnTest("gravity-test-home") {}
};

TEST_P(ProgramWithLoopingCursorThemesTest, SaysSoOnceAndRunsOn) {
    const apptest::LoopingThemes& themes = GetParam();
    Start(apptest::LoopingThemesHome(home_, themes));
    const std::optional<std::pair<int, int>> middle = EnterThreeTimes();
    ASSERT_TRUE(middle) << "the window is not on the screen, or the pointer not over it";
    const std::size_t from = log_.Titles().size();
    MoveTo(*middle);
    ASSERT_TRUE(
        Eventually([&] { return log_.Titles().size() > from + 100; }, apptest::kStartDeadline));
    EXPECT_NEAR(apptest::MedianRate(log_.Titles(), from), 100, 10);
    const apptest::Traffic traffic = apptest::ProgramTraffic(log_.Lines());
    EXPECT_EQ(traffic.EntersWithoutCursor, traffic.PointerEnters);
    EXPECT_TRUE(program_->Running()) << program_->Output();
    EXPECT_EQ(program_->Output(), themes.Line);
}

INSTANTIATE_TEST_SUITE_P(Themes, ProgramWithLoopingCursorThemesTest,
                         testing::ValuesIn(apptest::AllLoopingThemes()),
                         apptest::LoopingThemesName);

// Cursor files as a machine may have them, in a home folder of their own:
// none at all, where the program shows libwayland-cursor's own arrows at
// every enter; or a theme whose nine files are broken (an image beyond the
// file), where it shows none and leaves the pointer to the compositor. It
// says nothing either way, and runs on.
struct CursorFiles {
    const char* Name;
    bool Broken;  // the nine files broken, or no theme at all
};

void PrintTo(const CursorFiles& f, std::ostream* out) { *out << f.Name; }

class ProgramWithUnusualCursorFilesTest : public ProgramWithAHomeOfItsOwnTest,
                                          public testing::WithParamInterface<CursorFiles> {
  protected:
    ProgramWithUnusualCursorFilesTest()
        : ProgramWithAHomeOfItsOwnTest("gravity-test-cursor-home") {}

    apptest::Environment Home(const CursorFiles& files) const {
        const std::filesystem::path cursors = home_ / ".icons" / "broken" / "cursors";
        std::filesystem::create_directories(cursors);
        // "Xcur", a header of 16 bytes, version 1.0, one entry: an image of
        // 24 pixels far beyond the file's end.
        const std::array<std::uint32_t, 7> words{0x72756358, 16, 0x10000,   1,
                                                 0xfffd0002, 24, 0x7ffffff0};
        for (int part = 0; part <= static_cast<int>(Part::BottomRight); ++part) {
            std::ofstream file(cursors / CursorOf(static_cast<Part>(part)), std::ios::binary);
            for (const std::uint32_t word : words) {
                for (int byte = 0; byte < 4; ++byte) {
                    file.put(static_cast<char>((word >> (8 * byte)) & 0xffU));
                }
            }
        }
        return {
            {"HOME", home_.string()},
            {"XCURSOR_THEME", files.Broken ? std::optional<std::string>("broken") : std::nullopt},
            {"XCURSOR_PATH",
             files.Broken ? std::nullopt : std::optional<std::string>((home_ / "none").string())},
            {"XDG_DATA_HOME", std::nullopt}};
    }
};

TEST_P(ProgramWithUnusualCursorFilesTest, ShowsWhatThereIsAndRunsOn) {
    const CursorFiles& files = GetParam();
    Start(Home(files));
    const std::optional<std::pair<int, int>> middle = EnterThreeTimes();
    ASSERT_TRUE(middle) << "the window is not on the screen, or the pointer not over it";
    // Every enter gets its cursor, or none does; the last ones maybe not
    // yet in the log.
    apptest::Traffic traffic;
    EXPECT_TRUE(Eventually([&] {
        traffic = apptest::ProgramTraffic(log_.Lines());
        return files.Broken ? traffic.EntersWithoutCursor == traffic.PointerEnters
                            : traffic.EntersWithoutCursor == 0;
    })) << traffic.EntersWithoutCursor
        << " of " << traffic.PointerEnters << " enters without a cursor";
    EXPECT_EQ(traffic.CursorImages > 0, !files.Broken) << traffic.CursorImages << " images";
    // libwayland-cursor's own images are drawn at one size, whatever size
    // is asked: shown as they are, not stretched to the cursor size.
    EXPECT_EQ(traffic.CursorsResized, 0);
    EXPECT_TRUE(program_->Running()) << program_->Output();
    EXPECT_EQ(program_->Output(), "");
}

INSTANTIATE_TEST_SUITE_P(Files, ProgramWithUnusualCursorFilesTest,
                         testing::Values(CursorFiles{"NoThemeAnywhere", false},
                                         CursorFiles{"BrokenFiles", true}),
                         [](const testing::TestParamInfo<CursorFiles>& p) {
                             return std::string(p.param.Name);
                         });

// The cursor at a whole scale the theme has no image for: at 3, Adwaita's
// nearest to 72 pixels is 64, shown through a viewport at the cursor size,
// 24 logical pixels, not at its own 64. Read from the protocol log: weston's
// screenshots leave the cursor out.
TEST(ProgramCursorAtScaleTest, IsTheCursorSizeAtScale3) {
    constexpr int kWidth = 1200, kHeight = 900;
    const testsupport::XServer x({.Width = kWidth, .Height = kHeight});
    const testsupport::Weston weston(
        {.Width = kWidth, .Height = kHeight, .Scale = 3, .XDisplay = x.Display().c_str()});
    const testsupport::ProtocolLog log(weston);
    const testsupport::XClient client(x.Display());
    std::optional<testsupport::Process> program;
    apptest::StartOn(weston, log, program, {{"XCURSOR_SIZE", std::nullopt}});
    apptest::MovePointer(client, 0, 0);
    apptest::MovePointer(client, kWidth / 2, kHeight / 2);
    const auto sized = [&] {
        const std::vector<std::string> lines = log.Lines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find(" rq wp_viewport@") != std::string::npos &&
                   line.find(".set_destination(24, 24)") != std::string::npos;
        });
    };
    EXPECT_TRUE(Eventually(sized)) << "no cursor of 24 logical pixels";
    // Every enter gets its cursor, the last ones maybe not yet in the log.
    apptest::Traffic traffic;
    EXPECT_TRUE(Eventually([&] {
        traffic = apptest::ProgramTraffic(log.Lines());
        return traffic.EntersWithoutCursor == 0;
    })) << traffic.EntersWithoutCursor
        << " of " << traffic.PointerEnters << " enters without";
    EXPECT_GT(traffic.PointerEnters, 0);
    EXPECT_EQ(program->Output(), "");
}

}  // namespace
