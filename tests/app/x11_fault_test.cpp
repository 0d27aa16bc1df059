// Faults a desktop client on X survives or ends on with one clear line:
// closed standard streams, screens whose colours come from a colormap that
// another client controls, and another client freeing the program's
// resources, and a server out of memory for the window's new size; and a
// window manager that leaves the first request to map the window unhandled.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "tests/app/picture.h"
#include "tests/app/program_run.h"

namespace {

using apptest::ProgramRun;
using testsupport::XServer;

// Takes every free cell of the screen's colormap, writable, so that no
// colour can be shared with it.
void FillColormap(const testsupport::XClient& hog) { ASSERT_GT(hog.TakeFreeColours(), 0); }

// As xkill would without ending the client: frees, as pixmaps and as
// graphics contexts, the first ids the server handed the program's
// connection, which its window shares. The errors for ids of other kinds
// come back to this client, which ignores them.
void FreeResourcesOf(const testsupport::XClient& other, xcb_window_t window) {
    xcb_connection_t* c = other.Connection();
    const std::uint32_t base = window & ~xcb_get_setup(c)->resource_id_mask;
    for (std::uint32_t id = base; id < base + 64; ++id) {
        xcb_free_pixmap(c, id);
        xcb_free_gc(c, id);
    }
    other.Sync();
}

struct XFault {
    const char* Name;
    XServer::Options Server;
    const char* Closed;  // the standard streams it starts without, by descriptor
    enum class Setup { None, FullColormap, FreeResources } Before;
    const char* Line;  // the one line it ends with; nullptr: it runs on and closes with 0
};

const XFault kXFaults[] = {
    {"StandardErrorClosed", {}, "2", XFault::Setup::None, nullptr},
    {"StandardStreamsClosed", {}, "012", XFault::Setup::None, nullptr},
    {"DirectColorVisual", {.VisualClass = 5}, "", XFault::Setup::None, nullptr},
    // The border's greys come out as the nearest colours the colormap has.
    {"FullColormap", {.Depth = 8}, "", XFault::Setup::FullColormap, nullptr},
    {"ResourcesFreedByAnotherClient",
     {},
     "",
     XFault::Setup::FreeResources,
     "gravity: X error Bad(Drawable|Pixmap|GC) \\([0-9]+\\) on [A-Za-z]+, sequence [0-9]+, "
     "resource 0x[0-9a-f]+: one of the window's own resources is gone\n"},
};

void PrintTo(const XFault& fault, std::ostream* out) { *out << fault.Name; }

class ProgramXFaultTest : public testing::TestWithParam<XFault> {};

TEST_P(ProgramXFaultTest, RunsOnOrEndsWithOneLine) {
    const XFault& fault = GetParam();
    XServer server(fault.Server);
    const testsupport::XClient other(server.Display());
    if (fault.Before == XFault::Setup::FullColormap) {
        ASSERT_NO_FATAL_FAILURE(FillColormap(other));
    }
    ProgramRun program(server, {}, apptest::ProgramCommand("", apptest::Closing(fault.Closed)));
    ASSERT_TRUE(program.Shown()) << program.Process().Output();

    if (fault.Line != nullptr) {
        FreeResourcesOf(other, program.Window());
        const auto status = program.Process().Wait(apptest::kStartDeadline);
        ASSERT_TRUE(status) << "still running: " << program.Process().Output();
        EXPECT_EQ(*status, 1);
        const std::string output = program.Process().Output();
        EXPECT_TRUE(std::regex_match(output, std::regex(fault.Line))) << output;
        return;
    }
    for (const char fd : std::string(fault.Closed)) {
        EXPECT_EQ(apptest::OpenOn(program.Process().Pid(), fd - '0'), "/dev/null")
            << "descriptor " << fd;
    }
    // White circles on black, whatever the colormap holds; the border's
    // greys where it has room for them.
    const testsupport::Geometry g = program.Client().WindowGeometry(program.Window());
    const testsupport::Image image = program.Client().Capture(program.Window(), g.Width, g.Height);
    if (fault.Before != XFault::Setup::FullColormap) {
        EXPECT_EQ(apptest::SunkenBorderProblem(image), "");
    }
    const apptest::Ink ink = apptest::InkInside(image);
    EXPECT_EQ(ink.Stray, 0);
    EXPECT_GE(ink.White, 250);
    EXPECT_LE(ink.White, apptest::kMostInk);
    EXPECT_TRUE(program.CaptionChanges(2)) << "no new frames";
    program.Client().SendDeleteWindow(program.Window());
    EXPECT_EQ(program.Process().Wait(apptest::kExitDeadline), 0);
    EXPECT_EQ(program.Process().Output(), "");
}

INSTANTIATE_TEST_SUITE_P(Faults, ProgramXFaultTest, testing::ValuesIn(kXFaults),
                         [](const testing::TestParamInfo<XFault>& param) {
                             return std::string(param.param.Name);
                         });

// The server runs out of memory as the window grows: the program keeps the
// pixmaps it has and draws on in them, saying so in one line, once; a size
// the server has room for gets pixmaps of its own.
TEST(ProgramXMemoryTest, KeepsItsPixmapsWhenTheServerHasNoRoomForLargerOnes) {
    // Room for the pixmaps of a window the size of the screen, many times
    // over, and not for one of a window of kHuge a side (144 MB a pixmap).
    constexpr std::size_t kHeadroom = std::size_t{64} << 20;
    constexpr int kHuge = 6000;
    XServer server;
    ProgramRun program(server);
    ASSERT_TRUE(program.Shown()) << program.Process().Output();
    testsupport::LimitMemory(server.Pid(), kHeadroom);
    const xcb_window_t window = program.Window();
    const std::regex told(
        "gravity: could not create pixmap of 5996 x 5996 pixels \\(X error BadAlloc \\(11\\) on "
        "CreatePixmap, sequence [0-9]+\\); the surfaces keep their size until the server has "
        "room\n");

    program.Client().Resize(window, kHuge, kHuge);
    EXPECT_TRUE(testsupport::Eventually([&] { return !program.Process().Output().empty(); },
                                        apptest::kStartDeadline))
        << "nothing said";
    ASSERT_TRUE(program.CaptionChanges(2))
        << "no frames at the size without room: " << program.Process().Output();

    program.Client().Resize(window, 900, 700);
    ASSERT_TRUE(program.Shown()) << program.Process().Output();
    const testsupport::Image image = program.Client().Capture(window, 900, 700);
    EXPECT_EQ(apptest::SunkenBorderProblem(image), "");
    EXPECT_EQ(apptest::InkInside(image).Stray, 0);

    program.Client().Resize(window, kHuge, kHuge);
    EXPECT_TRUE(program.CaptionChanges(2)) << "no frames at the size without room again";
    program.Client().SendDeleteWindow(window);
    EXPECT_EQ(program.Process().Wait(apptest::kExitDeadline), 0);
    const std::string output = program.Process().Output();
    EXPECT_TRUE(std::regex_match(output, told)) << output;
}

// A window manager that leaves the first request to map the window
// unhandled, as openbox can while it starts, gets another one; once it maps
// the window, the frames run.
TEST(ProgramMapTest, MapsAgainWhenTheWindowManagerLeavesTheFirstRequest) {
    XServer server;
    const testsupport::XClient manager(server.Display());
    ASSERT_TRUE(manager.RedirectMaps());
    ProgramRun program(server);
    const auto first = manager.NextMapRequest(apptest::kStartDeadline);
    ASSERT_TRUE(first) << program.Process().Output();
    const auto again = manager.NextMapRequest(apptest::kStartDeadline);
    ASSERT_TRUE(again) << "the window was not mapped again";
    EXPECT_EQ(*again, *first);
    manager.Map(*again);
    EXPECT_TRUE(program.Shown()) << program.Process().Output();
    EXPECT_EQ(program.Process().Output(), "");
}

}  // namespace
