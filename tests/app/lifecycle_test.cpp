// The program's life beyond the usual: resized to extremes, started in a bare
// environment, started with no display to be had, and losing its display.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/picture.h"
#include "tests/app/program_run.h"

extern char** environ;

namespace {

using apptest::Environment;
using apptest::FrameRateCaption;
using apptest::kExitDeadline;
using apptest::NamesDisplay;
using apptest::OneLine;
using apptest::ProgramRun;
using testsupport::Eventually;
using testsupport::XServer;

// Without a window manager the sizes asked for are the sizes the window gets.
TEST(ProgramLifeTest, KeepsAnimatingThroughResizesFromOnePixelToBeyondTheScreen) {
    XServer server;
    ProgramRun program(server);
    ASSERT_TRUE(program.WaitForCaption(FrameRateCaption())) << program.Process().Output();
    const testsupport::XClient& client = program.Client();
    const xcb_window_t window = program.Window();

    struct Size {
        int Width, Height;
    };
    for (const Size size : {Size{1, 1}, Size{3000, 2000}, Size{1, 1}, Size{640, 480}}) {
        SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height));
        client.Resize(window, size.Width, size.Height);
        EXPECT_TRUE(Eventually([&] {
            const testsupport::Geometry g = client.WindowGeometry(window);
            return g.Width == size.Width && g.Height == size.Height;
        }));
        EXPECT_TRUE(program.CaptionChanges(2)) << "no new frames";
        ASSERT_TRUE(program.Process().Running()) << program.Process().Output();
    }

    // The drawing area follows the window: the border at its new edges, black
    // inside with no more than the bodies drawn.
    const testsupport::Image image = client.Capture(window, 640, 480);
    ASSERT_EQ(image.Pixels.size(), 640U * 480U);
    EXPECT_EQ(apptest::SunkenBorderProblem(image), "");
    const apptest::Ink ink = apptest::InkInside(image);
    EXPECT_EQ(ink.Stray, 0);
    EXPECT_LE(ink.White, apptest::kMostInk);
    EXPECT_EQ(program.Process().Output(), "") << "X errors or other complaints";
}

// The program reads no files, so it needs no home and no XDG directories.
TEST(ProgramLifeTest, RunsAndClosesWithoutHomeOrXdgVariables) {
    XServer server;
    Environment bare{{"HOME", std::nullopt}};
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "XDG_", 4) == 0) {
            const std::string entry(*e);
            bare.emplace(entry.substr(0, entry.find('=')), std::nullopt);
        }
    }
    ProgramRun program(server, bare);
    ASSERT_TRUE(program.WaitForCaption(FrameRateCaption())) << program.Process().Output();
    program.Client().SendDeleteWindow(program.Window());
    EXPECT_EQ(program.Process().Wait(kExitDeadline), 0);
    EXPECT_EQ(program.Process().Output(), "");
}

// Neither a Wayland compositor nor an X display to be had at the start.
struct StartFault {
    const char* Name;
    enum class Display { Unset, Given, RefusingServer } Kind;
    const char* Value;    // of DISPLAY, for Given
    const char* Wayland;  // WAYLAND_DISPLAY: a socket nobody listens on, or unset
};

const StartFault kStartFaults[] = {
    {"DisplayUnset", StartFault::Display::Unset, nullptr, nullptr},
    {"NoServerOnTheDisplay", StartFault::Display::Given, ":9999", nullptr},
    {"MalformedDisplayName", StartFault::Display::Given, "nodisplay", nullptr},
    {"NoCompositorOnTheSocket", StartFault::Display::Unset, nullptr, "gravity-test-nobody"},
    {"NeitherAnswers", StartFault::Display::Given, ":9999", "gravity-test-nobody"},
    // KNOWN PROGRAM BUG, fails for now: libxcb itself writes the server's
    // reason for refusing ("Authorization required, ...") and a blank line
    // to stderr, and the program lets it, so its one line comes third.
    {"ServerRefusesTheConnection", StartFault::Display::RefusingServer, nullptr, nullptr},
};

void PrintTo(const StartFault& fault, std::ostream* out) { *out << fault.Name; }

class ProgramStartFaultTest : public testing::TestWithParam<StartFault> {};

TEST_P(ProgramStartFaultTest, ExitsWithOneLineNamingBoth) {
    const StartFault& fault = GetParam();
    std::optional<XServer> server;
    Environment env;
    env.emplace("WAYLAND_DISPLAY", fault.Wayland != nullptr
                                       ? std::optional<std::string>(fault.Wayland)
                                       : std::nullopt);
    std::string named;  // what the message must name
    switch (fault.Kind) {
        case StartFault::Display::Unset:
            env.emplace("DISPLAY", std::nullopt);
            named = "DISPLAY";
            break;
        case StartFault::Display::Given:
            env.emplace("DISPLAY", fault.Value);
            named = fault.Value;
            break;
        case StartFault::Display::RefusingServer:
            // A server that wants a cookie, and a program that has none.
            server.emplace(XServer::Options{.RequireCookie = true});
            env.emplace("DISPLAY", server->Display());
            env.emplace("XAUTHORITY", "/nonexistent/gravity-test-Xauthority");
            named = server->Display();
            break;
    }
    testsupport::Process program({testsupport::ProgramPath()}, env);
    const auto status = program.Wait(std::chrono::seconds(5));
    ASSERT_TRUE(status) << "still running: " << program.Output();
    EXPECT_NE(*status, 0);
    const std::string output = program.Output();
    EXPECT_TRUE(OneLine(output)) << output;
    EXPECT_EQ(output.rfind("gravity: cannot open a window: no Wayland compositor", 0), 0U)
        << output;
    const std::string socket = fault.Wayland != nullptr ? fault.Wayland : "WAYLAND_DISPLAY";
    EXPECT_NE(output.find(socket), std::string::npos) << output << " does not name " << socket;
    EXPECT_NE(output.find("cannot open display"), std::string::npos) << output;
    EXPECT_TRUE(NamesDisplay(output, named)) << output << " does not name " << named;
}

INSTANTIATE_TEST_SUITE_P(Faults, ProgramStartFaultTest, testing::ValuesIn(kStartFaults),
                         [](const testing::TestParamInfo<StartFault>& param) {
                             return std::string(param.param.Name);
                         });

TEST(ProgramLifeTest, EndsWithOneLineWhenTheServerDies) {
    XServer server;
    const std::string display = server.Display();
    ProgramRun program(server);
    ASSERT_TRUE(program.WaitForCaption(FrameRateCaption())) << program.Process().Output();

    server.Kill();
    const auto status = program.Process().Wait(kExitDeadline);
    ASSERT_TRUE(status) << "still running after the server died";
    EXPECT_NE(*status, 0);
    const std::string output = program.Process().Output();
    EXPECT_TRUE(OneLine(output)) << output;
    EXPECT_EQ(output.rfind("gravity: lost the connection to display", 0), 0U) << output;
    EXPECT_TRUE(NamesDisplay(output, display)) << output << " does not name " << display;
}

}  // namespace
