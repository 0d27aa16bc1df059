// The program as a user runs it on sway: a compositor that lays windows out
// itself and draws their decorations, looked at through its window tree and
// its screenshots.
#include "tests/support/sway.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/cursor_homes.h"
#include "tests/app/picture.h"
#include "tests/app/program_run.h"
#include "tests/app/wayland_run.h"

namespace {

using apptest::kStartDeadline;
using testsupport::Eventually;
using testsupport::Process;
using testsupport::Sway;
using testsupport::SwayRect;
using testsupport::SwayWindow;

// The client's window once sway shows a frame rate as its title (frames
// are being made); none when it does not within the start deadline.
std::optional<SwayWindow> ShownWindow(const Sway& sway, pid_t client) {
    std::optional<SwayWindow> window;
    const bool shown = Eventually(
        [&] {
            window = sway.WindowOf(client);
            return window && std::regex_match(window->Title, apptest::FrameRateCaption());
        },
        kStartDeadline);
    return shown ? window : std::nullopt;
}

class ProgramOnSwayTest : public testing::Test {
  protected:
    // Starts the program (under another command, as ProgramCommand makes
    // it) and returns its window once sway shows a frame rate as its title:
    // frames are being made.
    SwayWindow Start(const std::vector<std::string>& command = {testsupport::ProgramPath()}) {
        program_.emplace(command, sway_.ClientEnvironment());
        pid_ = program_->Pid();
        return Shown();
    }
    // The same for a program that another process (strace) runs as its child.
    SwayWindow StartUnder(const std::vector<std::string>& command) {
        program_.emplace(command, sway_.ClientEnvironment());
        EXPECT_TRUE(Eventually([&] { return (pid_ = ProgramChildOf(program_->Pid())) != 0; }));
        return Shown();
    }
    SwayWindow Shown() {
        const std::optional<SwayWindow> window = ShownWindow(sway_, pid_);
        EXPECT_TRUE(window) << "title "
                            << (sway_.WindowOf(pid_) ? sway_.WindowOf(pid_)->Title : "(no window)")
                            << "; " << program_->Output();
        return window.value_or(SwayWindow{});
    }
    // The frame rate the window's caption shows now, as sway has it.
    std::optional<double> Rate() const {
        const auto window = sway_.WindowOf(pid_);
        if (!window || !std::regex_match(window->Title, apptest::FrameRateCaption())) {
            return std::nullopt;
        }
        return apptest::CaptionRate(window->Title);
    }
    // The child of the process that runs the program; 0 while it has none
    // (strace forks others too, to try what the kernel can do).
    static pid_t ProgramChildOf(pid_t parent) {
        std::ifstream children("/proc/" + std::to_string(parent) + "/task/" +
                               std::to_string(parent) + "/children");
        std::error_code ignored;
        const auto program = std::filesystem::canonical(testsupport::ProgramPath(), ignored);
        for (pid_t child = 0; children >> child;) {
            const auto exe =
                std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", ignored);
            if (exe == program) {
                return child;
            }
        }
        return 0;
    }

    Sway sway_;
    std::optional<Process> program_;
    pid_t pid_ = 0;  // the program's own
};

// The part of a screenshot that the tree says the window's surface covers.
testsupport::Image SurfaceOn(const testsupport::Image& shot, const SwayWindow& window) {
    testsupport::Image part;
    part.Width = window.WindowRect.Width;
    part.Height = window.WindowRect.Height;
    for (int y = 0; y < part.Height; ++y) {
        for (int x = 0; x < part.Width; ++x) {
            part.Pixels.push_back(shot.At(window.Rect.X + window.WindowRect.X + x,
                                          window.Rect.Y + window.WindowRect.Y + y));
        }
    }
    return part;
}

// Tiled, and then floating at a size set by a command as a user's key
// binding would: each time the drawing area's sunken border rings exactly
// the surface the tree shows, so the program drew at the size sway gave it.
TEST_F(ProgramOnSwayTest, DrawsWhereTheTreePutsItTiledAndFloating) {
    const auto drawnWhereTheTreeSays = [&](const char* state, auto&& laidOut) {
        std::optional<SwayWindow> window;
        std::string problem;
        EXPECT_TRUE(Eventually(
            [&] {
                window = sway_.WindowOf(program_->Pid());
                if (!window || !laidOut(*window)) {
                    problem = "not laid out yet";
                    return false;
                }
                problem = apptest::SunkenBorderProblem(SurfaceOn(sway_.Screenshot(), *window));
                return problem.empty();
            },
            kStartDeadline))
            << state << ": " << problem;
    };
    const SwayWindow tiled = Start();
    EXPECT_TRUE(tiled.Visible);
    drawnWhereTheTreeSays("tiled", [](const SwayWindow& window) {
        return !window.Floating && window.Rect.Width == 1280;
    });
    sway_.Command("[con_id=" + std::to_string(tiled.Id) + "] floating enable, resize set 600 400");
    drawnWhereTheTreeSays("floating", [](const SwayWindow& window) {
        return window.Floating && window.Rect.Width == 600;
    });
    EXPECT_TRUE(program_->Running()) << program_->Output();
}

// sway offers to draw the window's decorations: the program asks for them
// and gets them (sway's own title bar and border, not "csd"), and draws no
// bar of its own: the surface begins with the drawing area's border.
TEST_F(ProgramOnSwayTest, AsksForServerSideDecorationsAndDrawsNoBar) {
    const SwayWindow window = Start();
    EXPECT_EQ(window.Border, "normal");
    std::string problem;
    EXPECT_TRUE(Eventually([&] {
        problem = apptest::SunkenBorderProblem(SurfaceOn(sway_.Screenshot(), window));
        return problem.empty();
    })) << problem;
}

// On a workspace that is not shown, the window gets no frame callbacks: its
// title follows the caption once a second, as sway's window events show.
TEST_F(ProgramOnSwayTest, OnAnotherWorkspaceTheTitleChangesAboutOnceASecond) {
    const SwayWindow window = Start();
    sway_.Command("[con_id=" + std::to_string(window.Id) + "] move container to workspace 2");
    ASSERT_TRUE(Eventually([&] {
        const auto now = sway_.WindowOf(pid_);
        return now && !now->Visible;
    })) << "the window is still shown";
    // The first events may be of titles sent while the window was shown.
    Process events({"swaymsg", "-m", "-r", "-t", "subscribe", "[\"window\"]"},
                   sway_.ClientEnvironment());
    const auto titles = [&] {
        static const std::regex kTitle(R"("change": ?"title")");
        const std::string output = events.Output();
        return std::distance(std::sregex_iterator(output.begin(), output.end(), kTitle),
                             std::sregex_iterator());
    };
    ASSERT_TRUE(Eventually([&] { return titles() >= 1; }, std::chrono::seconds(10)))
        << "no title changes: " << events.Output();
    const auto first = titles();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Eventually([&] { return titles() >= first + 4; }, std::chrono::seconds(20)))
        << "the title stopped changing";
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(static_cast<double>(titles() - first), seconds + 2)
        << "title changes in " << seconds << " s";
}

// The program's timer as strace saw it: how often it was armed, and the
// expirations it read (each read gives how many there were since the last)
// between two times, in seconds since the epoch.
struct TimerTrace {
    int Arms = 0;
    std::uint64_t Expirations = 0;
};

TimerTrace ReadTimerTrace(const std::string& path, double from, double to) {
    // A line may start with the process id.
    static const std::regex kArm(R"(^(?:\d+ +)?[0-9.]+ timerfd_settime\((\d+),)");
    static const std::regex kRead(
        R"re(^(?:\d+ +)?([0-9.]+) read\((\d+), "((?:\\x[0-9a-f]{2}){8})", 8\) = 8)re");
    TimerTrace trace;
    std::string timer;
    std::ifstream log(path);
    std::smatch m;
    for (std::string line; std::getline(log, line);) {
        if (std::regex_search(line, m, kArm)) {
            ++trace.Arms;
            timer = m[1];
        } else if (std::regex_search(line, m, kRead) && m[2] == timer) {
            const double at = std::stod(m[1]);
            // Eight bytes, the lowest first, each written "\xNN".
            std::uint64_t count = 0;
            const std::string bytes = m[3];
            for (std::size_t byte = 8; byte-- > 0;) {
                count = count << 8U | std::stoull(bytes.substr(4 * byte + 2, 2), nullptr, 16);
            }
            trace.Expirations += at > from && at <= to ? count : 0;
        }
    }
    return trace;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A storm of sizes set from outside, floating, as fast as swaymsg can: each
// is laid out, and the timer keeps its period, armed once when the window
// was first shown, expiring a hundred times a second throughout (strace
// sees the timerfd armed and read). However long a frame that lays out a
// new size takes, the ticks it holds up are not made up, but the period
// does not move.
TEST_F(ProgramOnSwayTest, ResizeStormKeepsTheTimerAtAHundredTicksASecond) {
    const std::string trace = sway_.RuntimeDirectory() + "/timer.trace";
    const SwayWindow window =
        // Stopped only at the calls it reports, which costs the program little.
        StartUnder({"strace", "-f", "--seccomp-bpf", "-qq", "-ttt", "-xx", "-e",
                    "trace=timerfd_settime,read", "-o", trace, testsupport::ProgramPath()});
    const std::string which = "[con_id=" + std::to_string(window.Id) + "] ";
    sway_.Command(which + "floating enable");
    constexpr std::pair<int, int> kSizes[] = {{600, 400}, {1200, 780}, {300, 200}, {900, 700}};
    const double from = Now();
    for (std::size_t i = 0; i < 120; ++i) {
        const auto [width, height] = kSizes[i % std::size(kSizes)];
        sway_.Command(which + "resize set " + std::to_string(width) + " " + std::to_string(height));
    }
    const double to = Now();
    // The reads of the ticks that fell due during the storm.
    EXPECT_TRUE(Eventually([&] { return Rate().has_value(); }));
    EXPECT_TRUE(program_->Running()) << program_->Output();
    const TimerTrace timer = ReadTimerTrace(trace, from, to);
    EXPECT_EQ(timer.Arms, 1);
    const double perSecond = static_cast<double>(timer.Expirations) / (to - from);
    EXPECT_NEAR(perSecond, 100, 10) << timer.Expirations << " in " << to - from << " s";
}

// Floating and set larger than wl_shm can take a buffer of, the window is
// as large as fits; when even that cannot be had (here a file-size limit
// keeps any buffer larger than the design from being made), the designed
// size, and the frames go on.
TEST_F(ProgramOnSwayTest, AFloatingSizeBeyondAnyBufferShrinksToWhatCanBeHad) {
    const SwayWindow window = Start(apptest::ProgramCommand("prlimit --fsize=16777216"));
    // sway keeps floating windows within the output unless told otherwise.
    sway_.Command("floating_maximum_size -1 x -1");
    sway_.Command("[con_id=" + std::to_string(window.Id) +
                  "] floating enable, resize set 30000 30000");
    std::optional<SwayWindow> shown;
    EXPECT_TRUE(Eventually(
        [&] {
            shown = sway_.WindowOf(pid_);
            return shown && shown->Floating && shown->WindowRect.Width == 932 &&
                   shown->WindowRect.Height == 742;
        },
        kStartDeadline))
        << "the window is "
        << (shown ? std::to_string(shown->WindowRect.Width) + "x" +
                        std::to_string(shown->WindowRect.Height)
                  : "gone");
    const std::optional<double> before = Rate();
    EXPECT_TRUE(Eventually([&] { return Rate() != before; })) << "no frames after the resize";
    EXPECT_TRUE(program_->Running()) << program_->Output();
    EXPECT_EQ(program_->Output(), "");
}

// At a fractional scale sway has no protocol to tell clients of, it gives
// the next whole one; the program works the real one out from the output's
// mode and logical size and draws in the screen's pixels: every body is one
// whole outline a pixel wide (not dotted, not broken into specks), and
// nothing is left behind. sway's pixman renderer samples a window shown
// through a viewport a little off its pixels at 1.5, up to an eighth of
// a pixel at the bottom of the screen, so an outline is read as the pixels
// more than half lit.
class ProgramOnSwayAtAFractionTest : public testing::TestWithParam<double> {};

TEST_P(ProgramOnSwayAtAFractionTest, EveryOutlineIsWholeAndSharp) {
    const double scale = GetParam();
    const Sway sway({.Width = 1280, .Height = 800, .Scale = scale});
    Process program({testsupport::ProgramPath()}, sway.ClientEnvironment());
    const std::optional<SwayWindow> window = ShownWindow(sway, program.Pid());
    ASSERT_TRUE(window) << program.Output();
    // The surface in device pixels, a few pixels in from its edges, clear of
    // sway's border and of the drawing area's own.
    const auto device = [scale](int logical) {
        return static_cast<int>(std::lround(logical * scale));
    };
    constexpr int kInset = 3;
    const int left = device(window->Rect.X + window->WindowRect.X) + kInset;
    const int top = device(window->Rect.Y + window->WindowRect.Y) + kInset;
    const int width = device(window->WindowRect.Width) - 2 * kInset;
    const int height = device(window->WindowRect.Height) - 2 * kInset;
    for (int shot = 0; shot < 3; ++shot) {
        const testsupport::Image screen = sway.Screenshot();
        testsupport::Image part;
        part.Width = width;
        part.Height = height;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                part.Pixels.push_back(screen.At(left + x, top + y));
            }
        }
        const apptest::Ink ink = apptest::InkInside(part, apptest::InkLevel::Lit);
        EXPECT_GE(ink.Blobs, 1) << "shot " << shot;
        EXPECT_LE(ink.Blobs, 5) << "shot " << shot << ": broken outlines or specks";
        EXPECT_LE(ink.White, apptest::kMostInk) << "shot " << shot;
        EXPECT_EQ(apptest::Specks(ink, width, height), 0) << "shot " << shot << ": specks";
    }
    EXPECT_TRUE(program.Running()) << program.Output();
}

// Floating at a size and a position of a user's that are not whole at 1.5
// (sway's title bar and border take 4 x 27 of the 797 x 474 set, and
// configure 793 x 447): the window takes the whole size below, 792 x 446.
// sway's box for a surface is round((y + h) * 1.5) - round(y * 1.5) high,
// a row short of the buffer's round(h * 1.5) for an odd h at an odd y; of
// two positions a row apart one is odd, and at both every outline is whole
// and of its exact pixels. A lost row shows only in the outlines crossing
// it: without the whole size, 40 screenshots at each position find one.
TEST(ProgramOnSwayFloatingTest, EveryOutlineIsExactAtAnOddSizeAndPosition) {
    constexpr double kScale = 1.5;
    const Sway sway({.Width = 1920, .Height = 1200, .Scale = kScale});
    Process program({testsupport::ProgramPath()}, sway.ClientEnvironment());
    std::optional<SwayWindow> window = ShownWindow(sway, program.Pid());
    ASSERT_TRUE(window) << program.Output();
    const std::string which = "[con_id=" + std::to_string(window->Id) + "] ";
    sway.Command(which + "floating enable, resize set 797 474");
    const auto device = [](int logical) { return static_cast<int>(std::lround(logical * kScale)); };
    int before = -1;  // the surface's top, logical, at the last position
    for (const int y : {67, 68}) {
        SCOPED_TRACE("at y = " + std::to_string(y));
        sway.Command(which + "move position 101 " + std::to_string(y));
        EXPECT_TRUE(Eventually(
            [&] {
                window = sway.WindowOf(program.Pid());
                return window && window->Floating &&
                       window->Rect.Y + window->WindowRect.Y != before &&
                       window->WindowRect.Width == 792 && window->WindowRect.Height == 446;
            },
            kStartDeadline))
            << "the window is " << window->WindowRect.Width << "x" << window->WindowRect.Height;
        before = window->Rect.Y + window->WindowRect.Y;
        const int left = device(window->Rect.X + window->WindowRect.X);
        const int top = device(window->Rect.Y + window->WindowRect.Y);
        const apptest::Rectangle surface{left, top, left + device(window->WindowRect.Width),
                                         top + device(window->WindowRect.Height)};
        for (int shot = 0; shot < 40; ++shot) {
            const testsupport::Image part = apptest::Part(sway.Screenshot(), surface);
            const apptest::Ink ink = apptest::InkInside(part);
            EXPECT_GE(ink.Blobs, 1) << "shot " << shot;
            EXPECT_EQ(apptest::Specks(ink, part.Width, part.Height), 0) << "shot " << shot;
            EXPECT_EQ(apptest::BrokenOutline(ink, part.Width, part.Height), "") << "shot " << shot;
        }
    }
    EXPECT_TRUE(program.Running()) << program.Output();
}

INSTANTIATE_TEST_SUITE_P(Scales, ProgramOnSwayAtAFractionTest, testing::Values(1.25, 1.5),
                         [](const testing::TestParamInfo<double>& p) {
                             return "Scale" + std::to_string(static_cast<int>(p.param * 100));
                         });

// Cursor themes that loop (the default theme inheriting itself, or
// XCURSOR_THEME=a where a and b inherit each other), on a sway that runs on
// a private X server for its pointer, which XTest moves over sway's title
// bar and the drawing area: the program says so once, leaves the pointer to
// sway, and runs on at a hundred frames a second.
class ProgramOnSwayWithLoopingCursorThemesTest
    : public testing::TestWithParam<apptest::LoopingThemes> {
  protected:
    void TearDown() override {
        program_.reset();
        std::filesystem::remove_all(home_);
    }

    static constexpr int kWidth = 1280, kHeight = 800;
    testsupport::XServer x_{{.Width = kWidth, .Height = kHeight}};
    Sway sway_{{.Width = kWidth, .Height = kHeight, .XDisplay = x_.Display().c_str()}};
    testsupport::XClient client_{x_.Display()};
    std::filesystem::path home_ = std::filesystem::temp_directory_path() /
                                  ("gravity-test-sway-home-" + std::to_string(getpid()));
    std::optional<Process> program_;
};

TEST_P(ProgramOnSwayWithLoopingCursorThemesTest, SaysSoOnceAndRunsOn) {
    const apptest::LoopingThemes& themes = GetParam();
    auto env = sway_.ClientEnvironment();
    for (const auto& [name, value] : apptest::LoopingThemesHome(home_, themes)) {
        env[name] = value;
    }
    program_.emplace(std::vector<std::string>{testsupport::ProgramPath()}, env);
    const std::optional<SwayWindow> window = ShownWindow(sway_, program_->Pid());
    ASSERT_TRUE(window) << program_->Output();
    const SwayRect& r = window->Rect;
    const int middleX = r.X + r.Width / 2;
    const int barY = r.Y + window->WindowRect.Y / 2;  // sway's title bar, above the surface
    const int middleY = r.Y + window->WindowRect.Y + window->WindowRect.Height / 2;
    // The line comes with the first enter.
    ASSERT_TRUE(Eventually([&] {
        apptest::MovePointer(client_, middleX, barY);
        apptest::MovePointer(client_, middleX, middleY);
        return !program_->Output().empty();
    })) << "nothing said";
    for (int round = 0; round < 3; ++round) {
        apptest::MovePointer(client_, middleX, barY);
        apptest::MovePointer(client_, middleX + round, middleY);
    }
    // A hundred ticks a second, as the caption says: the middle of many
    // readings of a second or so (one frame's rate jitters with the timer).
    constexpr std::size_t kReadings = 25;
    std::vector<std::string> captions;
    EXPECT_TRUE(Eventually([&] {
        const auto now = sway_.WindowOf(program_->Pid());
        if (now && std::regex_match(now->Title, apptest::FrameRateCaption())) {
            captions.push_back(now->Title);
        }
        return captions.size() >= kReadings;
    })) << "no frame rate in the title";
    EXPECT_NEAR(apptest::MedianRate(captions, 0), 100, 10);
    EXPECT_TRUE(program_->Running()) << program_->Output();
    EXPECT_EQ(program_->Output(), themes.Line);
}

INSTANTIATE_TEST_SUITE_P(Themes, ProgramOnSwayWithLoopingCursorThemesTest,
                         testing::ValuesIn(apptest::AllLoopingThemes()),
                         apptest::LoopingThemesName);

// The logical width of the cursor the program last set, as its own protocol
// log (WAYLAND_DEBUG) shows it: the width of the buffer attached to the
// cursor's surface over its buffer scale, or the viewport's destination.
std::optional<int> CursorWidth(const std::string& log) {
    static const std::regex kSetCursor(R"(wl_pointer@\d+\.set_cursor\(\d+, wl_surface@(\d+),)");
    std::string surface;
    for (auto i = std::sregex_iterator(log.begin(), log.end(), kSetCursor);
         i != std::sregex_iterator(); ++i) {
        surface = (*i)[1];
    }
    if (surface.empty()) {
        return std::nullopt;
    }
    const std::regex scale("wl_surface@" + surface + R"(\.set_buffer_scale\((\d+)\))");
    const std::regex viewport(R"(get_viewport\(new id wp_viewport@(\d+), wl_surface@)" + surface +
                              R"(\))");
    const std::regex attach("wl_surface@" + surface + R"(\.attach\(wl_buffer@(\d+),)");
    const auto last = [&](const std::regex& pattern, std::size_t group) {
        std::string found;
        for (auto i = std::sregex_iterator(log.begin(), log.end(), pattern);
             i != std::sregex_iterator(); ++i) {
            found = (*i)[group];
        }
        return found;
    };
    const std::string viewportId = last(viewport, 1);
    if (!viewportId.empty()) {
        const std::string destination =
            last(std::regex("wp_viewport@" + viewportId + R"(\.set_destination\((-?\d+),)"), 1);
        if (!destination.empty() && std::stoi(destination) > 0) {
            return std::stoi(destination);
        }
    }
    const std::string buffer = last(attach, 1);
    const std::string width =
        last(std::regex(R"(create_buffer\(new id wl_buffer@)" + buffer + R"(, \d+, (\d+),)"), 1);
    const std::string factor = last(scale, 1);
    if (width.empty()) {
        return std::nullopt;
    }
    return std::stoi(width) / (factor.empty() ? 1 : std::stoi(factor));
}

// At 1.5, where sway gives the scale through xdg-output: the cursor over
// the drawing area is the cursor size, 24 logical pixels.
TEST(ProgramCursorOnSwayTest, IsTheCursorSizeAtAFraction) {
    constexpr int kWidth = 1200, kHeight = 900;
    const testsupport::XServer x({.Width = kWidth, .Height = kHeight});
    const Sway sway(
        {.Width = kWidth, .Height = kHeight, .Scale = 1.5, .XDisplay = x.Display().c_str()});
    const testsupport::XClient client(x.Display());
    auto env = sway.ClientEnvironment();
    env["WAYLAND_DEBUG"] = "1";
    env["XCURSOR_SIZE"] = std::nullopt;
    Process program({testsupport::ProgramPath()}, env);
    ASSERT_TRUE(ShownWindow(sway, program.Pid())) << "no frames";
    std::optional<int> width;
    EXPECT_TRUE(Eventually([&] {
        for (const auto& [px, py] : {std::pair{10, 10}, std::pair{kWidth / 2, kHeight / 2}}) {
            apptest::MovePointer(client, px, py);
        }
        return (width = CursorWidth(program.Output())).has_value();
    })) << "no cursor set";
    EXPECT_EQ(width, 24);
}

}  // namespace
