// The Wayland implementation of the window system, on a private weston:
// what only a compositor decides (the size the window is shown at, the
// output's scale) and whether what it shows is what the window composed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wayland/title_bar/decoration_settings.h"
#include "platform/window_system.h"
#include "tests/support/inspection.h"
#include "tests/support/weston.h"
#include "tests/support/window_fixture.h"
#include "tests/support/x_server.h"

namespace {

using platform::kWhite;
using testsupport::Image;
using testsupport::ScriptedHandler;
using testsupport::Weston;

constexpr platform::SurfaceDesign kSurface{
    600, 120, 13335, 10815, platform::kBlack, platform::BorderStyle::Sunken};
// The program's own title bar, in logical pixels: weston draws none.
constexpr int kTitleBar = platform::wayland::decoration::kBarHeight;

// Runs the window's loop for the given number of ticks of a 5 ms timer,
// calling tick on each; returns what reached stderr. The window is read back
// from the buffer it composed, so there is nothing on the screen to wait for.
std::string RunTicks(
    platform::Window& window, ScriptedHandler& handler, int ticks,
    const std::function<void(int)>& tick = [](int) {}) {
    return testsupport::RunTicks(
        window, handler, [] { return true; }, ticks, tick);
}

struct Layout {
    const char* Name;
    int Scale;
    bool Maximised;
    int Width, Height;  // of the client area, in the output's pixels
    int OutputWidth = 1280, OutputHeight = 800;
};

class WaylandLayoutTest : public testing::TestWithParam<Layout> {};

// Designs are at 96 dpi times the output's scale, so a pixel of a surface is
// a pixel of the screen; maximised, the client area is the output less the
// title bar, or all of an output too small for the bar: the window keeps to
// the size the compositor asked for. The window is laid out once, at the
// size it is shown at.
TEST_P(WaylandLayoutTest, ClientAreaIsInTheOutputsPixels) {
    const Layout& layout = GetParam();
    const Weston weston(
        {.Width = layout.OutputWidth, .Height = layout.OutputHeight, .Scale = layout.Scale});
    weston.BecomeClient();
    const auto window =
        testsupport::OpenWindow({"layout test", 13980, 11130, layout.Maximised, "gravity-test"});
    EXPECT_EQ(window->Pixels(15), layout.Scale);
    const auto surface = window->CreateSurface(kSurface);
    EXPECT_EQ(surface->InnerWidth(), 889 * layout.Scale - 4);  // the border stays 2 pixels
    std::vector<std::pair<int, int>> laidOut;
    ScriptedHandler handler;
    handler.OnResize = [&] { laidOut.emplace_back(window->ClientWidth(), window->ClientHeight()); };
    EXPECT_EQ(RunTicks(*window, handler, 3), "");
    const std::vector<std::pair<int, int>> expected{{layout.Width, layout.Height}};
    EXPECT_EQ(laidOut, expected);
    const Image shown = testsupport::Capture(*window);
    EXPECT_EQ(shown.Width, layout.Width);
    EXPECT_EQ(shown.Height, layout.Height);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, WaylandLayoutTest,
    testing::Values(Layout{"Restored", 1, false, 932, 742},
                    Layout{"Maximised", 1, true, 1280, 800 - kTitleBar},
                    Layout{"RestoredAtScale2", 2, false, 1864, 1484},
                    Layout{"MaximisedAtScale2", 2, true, 2560, 1600 - 2 * kTitleBar},
                    Layout{"MaximisedOnAnOutputTooSmallForTheBar", 1, true, 100, 20, 100, 20},
                    Layout{"MaximisedOnAnOutputOfOnePixel", 1, true, 1, 1, 1, 1}),
    [](const testing::TestParamInfo<Layout>& p) { return p.param.Name; });

// Flip after flip, the compositor shows exactly what the window composed:
// no buffer was drawn into while the compositor held it, and every buffer
// reused caught up with what it missed.
TEST(WaylandWindowTest, CompositorShowsWhatTheWindowComposed) {
    const Weston weston;
    weston.BecomeClient();
    const auto window =
        testsupport::OpenWindow({"composition test", 13980, 11130, true, "gravity-test"});
    std::unique_ptr<platform::Surface> surfaces[2] = {window->CreateSurface(kSurface),
                                                      window->CreateSurface(kSurface)};
    ScriptedHandler handler;
    handler.OnResize = [&] {
        for (const auto& s : surfaces) {
            s->SetBounds({0, 0, window->ClientWidth(), window->ClientHeight()});
        }
    };
    std::vector<std::string> problems;
    const auto check = [&](int tick) {
        const Image composed = testsupport::Capture(*window);
        const Image shot = weston.Screenshot();
        const int top = shot.Height - composed.Height;  // below the title bar
        int differ = 0;
        for (int y = 0; y < composed.Height; ++y) {
            for (int x = 0; x < composed.Width; ++x) {
                differ += shot.At(x, top + y) != composed.At(x, y) ? 1 : 0;
            }
        }
        if (differ != 0) {
            problems.push_back("tick " + std::to_string(tick) + ": " + std::to_string(differ) +
                               " pixels differ");
        }
    };
    EXPECT_EQ(RunTicks(*window, handler, 40,
                       [&](int tick) {
                           // Each circle is erased on the surface behind, as the frames do.
                           const float x = 100.0F + 13.0F * static_cast<float>(tick);
                           platform::Surface& front = *surfaces[tick % 2];
                           platform::Surface& behind = *surfaces[1 - tick % 2];
                           front.BringToFront();
                           behind.DrawCircle(x - 13.0F, 300, 28, platform::kBlack);
                           front.DrawCircle(x, 300, 28, kWhite);
                           if (tick % 9 == 8) {
                               check(tick);
                           }
                       }),
              "");
    EXPECT_EQ(problems, std::vector<std::string>{});
}

// The caption goes to the compositor as the title, as set, with the desktop
// entry's id as the app id; past 255 bytes it is cut, never inside a
// character. A caption replaced before a frame took it may never be sent;
// the newest is, at the latest as the window closes, and its last requests
// reach the compositor before it does.
TEST(WaylandWindowTest, CaptionIsTheTitleCutAtACharacter) {
    const Weston weston;
    weston.BecomeClient();
    const testsupport::ProtocolLog log(weston);
    std::string longCaption;
    for (int i = 0; i < 200; ++i) {
        longCaption += "\xC3\xA9";  // e acute, two bytes
    }
    const std::string expectedCut(longCaption.substr(0, 254));
    {
        const auto window =
            testsupport::OpenWindow({"first caption", 13980, 11130, false, "gravity-test"});
        ScriptedHandler handler;
        EXPECT_EQ(RunTicks(*window, handler, 3,
                           [&](int tick) {
                               window->SetCaption(tick == 0 ? std::string_view("fps:100.0")
                                                            : std::string_view(longCaption));
                           }),
                  "");
        // The window's own round trip as it closes brings its last title to
        // the compositor, which may drop what a client sent just before it
        // hung up.
    }
    log.Mark();
    std::vector<std::string> titles = log.Titles();
    std::erase(titles, "fps:100.0");
    const std::vector<std::string> expected{"first caption", expectedCut};
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(log.AppIds(), std::vector<std::string>{GRAVITY_APP_ID});
}

}  // namespace
