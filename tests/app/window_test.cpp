// The program's window as the desktop sees it: what it asks for before it is
// first shown, how it opens under a window manager, what it shows and how it
// closes.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/form1_icon.h"
#include "platform/icon.h"
#include "tests/app/picture.h"
#include "tests/app/program_run.h"

namespace {

using apptest::FrameRateCaption;
using apptest::kExitDeadline;
using apptest::kStartDeadline;
using apptest::ProgramRun;
using testsupport::Eventually;
using testsupport::XClient;
using testsupport::XServer;

bool Has(const std::vector<xcb_atom_t>& atoms, xcb_atom_t atom) {
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// Where the bodies of the starting scene can be during the first second:
// inside the drawing area as designed (889 x 721 pixels, 885 x 717 inside the
// border), from the top left of the area, give or take a body's travel.
constexpr int kSceneWidth = 885;
constexpr int kSceneHeight = 717;
constexpr int kTravel = 60;

// The window as a window manager first sees it, before any frame: held back
// by redirecting its map request.
TEST(ProgramWindowTest, AsksForItsLookBeforeItIsFirstShown) {
    XServer server;
    XClient manager(server.Display());
    ASSERT_TRUE(manager.RedirectMaps());
    testsupport::Process program({testsupport::ProgramPath()}, {{"DISPLAY", server.Display()}});

    const auto window = manager.NextMapRequest(kStartDeadline);
    ASSERT_TRUE(window) << "no window was mapped: " << program.Output();
    const auto property = [&](const char* name) { return manager.StringProperty(*window, name); };
    EXPECT_EQ(property("WM_NAME"), "Gravity ??? Tavik ???");
    EXPECT_EQ(property("_NET_WM_NAME"), "Gravity ??? Tavik ???");
    EXPECT_EQ(property("WM_CLASS"), std::string("gravity\0Gravity\0", 16));

    const auto state = manager.AtomsProperty(*window, "_NET_WM_STATE");
    EXPECT_TRUE(Has(state, manager.Atom("_NET_WM_STATE_MAXIMIZED_VERT")));
    EXPECT_TRUE(Has(state, manager.Atom("_NET_WM_STATE_MAXIMIZED_HORZ")));
    EXPECT_TRUE(
        Has(manager.AtomsProperty(*window, "WM_PROTOCOLS"), manager.Atom("WM_DELETE_WINDOW")));

    // The restored size, 932 x 742 at the 96 dpi of a server without Xft.dpi,
    // both as the window's size and as the program-specified size hint.
    const testsupport::Geometry geometry = manager.WindowGeometry(*window);
    EXPECT_EQ(geometry.Width, 932);
    EXPECT_EQ(geometry.Height, 742);
    const auto hints = manager.CardinalProperty(*window, "WM_NORMAL_HINTS");
    ASSERT_GE(hints.size(), 5U);
    constexpr std::uint32_t kProgramSize = 1U << 3;  // PSize
    EXPECT_NE(hints[0] & kProgramSize, 0U);
    EXPECT_EQ(hints[3], 932U);
    EXPECT_EQ(hints[4], 742U);

    // The icon, at the sizes a desktop picks from: for each its width, its
    // height and its pixels, drawn from the artwork the installed SVG shows.
    const auto icons = manager.CardinalProperty(*window, "_NET_WM_ICON");
    std::vector<int> sizes;
    for (std::size_t at = 0; at + 2 <= icons.size();) {
        const auto size = static_cast<int>(icons[at]);
        ASSERT_EQ(icons[at + 1], icons[at]) << "a square icon";
        const auto pixels = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
        ASSERT_LE(at + 2 + pixels, icons.size());
        const std::vector<std::uint32_t> drawn(
            icons.begin() + static_cast<std::ptrdiff_t>(at + 2),
            icons.begin() + static_cast<std::ptrdiff_t>(at + 2 + pixels));
        EXPECT_EQ(drawn, platform::DrawIcon(display::kForm1Icon, size)) << size;
        EXPECT_EQ(drawn.front() >> 24, 0U) << "a transparent corner at " << size;
        sizes.push_back(size);
        at += 2 + pixels;
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64}));

    // Let it be shown: the animation starts.
    manager.Map(*window);
    EXPECT_TRUE(
        Eventually([&] { return std::regex_match(property("_NET_WM_NAME"), FrameRateCaption()); },
                   kStartDeadline))
        << property("_NET_WM_NAME");
    EXPECT_EQ(program.Output(), "");
}

class ProgramWithWindowManagerTest : public testing::Test {
  protected:
    XServer server_{XServer::Options{.WindowManager = true}};
};

TEST_F(ProgramWithWindowManagerTest, OpensMaximised) {
    ProgramRun program(server_);
    const xcb_window_t window = program.Window();
    ASSERT_NE(window, XCB_NONE) << program.Process().Output();
    const XClient& client = program.Client();
    EXPECT_TRUE(Eventually([&] { return client.Viewable(window); }));

    // The client area fills the work area, less what the manager's frame
    // takes (a title bar and thin borders).
    const auto area = client.CardinalProperty(client.Root(), "_NET_WORKAREA");
    ASSERT_GE(area.size(), 4U);
    const int left = static_cast<int>(area[0]), top = static_cast<int>(area[1]);
    const int width = static_cast<int>(area[2]), height = static_cast<int>(area[3]);
    constexpr int kFrame = 64;
    testsupport::Geometry g{};
    const bool fills = Eventually([&] {
        g = client.WindowGeometry(window);
        return g.X >= left && g.Y >= top && g.X + g.Width <= left + width &&
               g.Y + g.Height <= top + height && g.Width >= width - kFrame &&
               g.Height >= height - kFrame;
    });
    EXPECT_TRUE(fills) << "client area " << g.Width << "x" << g.Height << "+" << g.X << "+" << g.Y
                       << " in work area " << width << "x" << height << "+" << left << "+" << top;

    const auto state = client.AtomsProperty(window, "_NET_WM_STATE");
    EXPECT_TRUE(Has(state, client.Atom("_NET_WM_STATE_MAXIMIZED_VERT")));
    EXPECT_TRUE(Has(state, client.Atom("_NET_WM_STATE_MAXIMIZED_HORZ")));
    EXPECT_EQ(client.StringProperty(window, "WM_CLASS"), std::string("gravity\0Gravity\0", 16));
    EXPECT_EQ(client.CardinalProperty(window, "_NET_WM_PID"),
              std::vector<std::uint32_t>{static_cast<std::uint32_t>(program.Process().Pid())});
    EXPECT_FALSE(client.CardinalProperty(window, "WM_NORMAL_HINTS").empty());
    EXPECT_EQ(program.Process().Output(), "");
}

TEST_F(ProgramWithWindowManagerTest, ShowsTheBodiesInsideASunkenBorder) {
    ProgramRun program(server_);
    ASSERT_TRUE(program.Shown()) << program.Process().Output();

    const XClient& client = program.Client();
    const testsupport::Geometry g = client.WindowGeometry(program.Window());
    const testsupport::Image image = client.Capture(program.Window(), g.Width, g.Height);
    ASSERT_EQ(image.Pixels.size(),
              static_cast<std::size_t>(g.Width) * static_cast<std::size_t>(g.Height));

    // Black with the five circle outlines; circles may touch, so at most five
    // blobs.
    const apptest::Ink ink = apptest::InkInside(image);
    EXPECT_EQ(ink.Stray, 0);
    EXPECT_GE(ink.White, 250);
    EXPECT_LE(ink.White, apptest::kMostInk);
    EXPECT_LE(ink.Blobs, 5);
    EXPECT_LE(ink.Bounds.Right, apptest::kBorder + kSceneWidth + kTravel);
    EXPECT_LE(ink.Bounds.Bottom, apptest::kBorder + kSceneHeight + kTravel);

    EXPECT_EQ(apptest::SunkenBorderProblem(image), "");
    EXPECT_EQ(program.Process().Output(), "");
}

// The program's frames, told apart by whether its window was mapped when the
// server took each one's caption: it reports those property changes and the
// window's unmapping and mapping to a connection of its own in the order it
// made them. The caption is set only when its text changes, and at most once
// a refresh, so the changes count some of the frames, not all; the server's
// times of the changes made while hidden show whether frames went on all
// that time.
class FrameWatch {
  public:
    FrameWatch(const std::string& display, xcb_window_t window)
        : client_(display), window_(window), caption_(client_.Atom("_NET_WM_NAME")) {
        const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE |
                                      XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_change_window_attributes(client_.Connection(), window_, XCB_CW_EVENT_MASK, mask);
        client_.Sync();
    }
    // Takes in what the server did up to now.
    void Update() {
        client_.Sync();
        while (const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{
            xcb_poll_for_event(client_.Connection()), &std::free}) {
            switch (event->response_type & 0x7F) {
                case XCB_UNMAP_NOTIFY:
                    mapped_ = false;
                    break;
                case XCB_MAP_NOTIFY:
                    mapped_ = true;
                    break;
                case XCB_PROPERTY_NOTIFY: {
                    const auto* notify =
                        reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                    if (notify->window == window_ && notify->atom == caption_ && !mapped_) {
                        ++hidden_;
                        Hide(std::chrono::milliseconds(notify->time));
                    }
                    break;
                }
                default:
                    break;
            }
        }
    }
    int Hidden() const { return hidden_; }
    // From the first caption change made while hidden to the last, and the
    // longest time between two of them.
    std::chrono::milliseconds HiddenSpan() const { return lastHidden_ - firstHidden_; }
    std::chrono::milliseconds LongestHiddenGap() const { return longestGap_; }

  private:
    void Hide(std::chrono::milliseconds at) {
        if (hidden_ == 1) {
            firstHidden_ = at;
        } else {
            longestGap_ = std::max(longestGap_, at - lastHidden_);
        }
        lastHidden_ = at;
    }

    testsupport::XClient client_;
    xcb_window_t window_;
    xcb_atom_t caption_;
    bool mapped_ = true;
    int hidden_ = 0;
    std::chrono::milliseconds firstHidden_{0}, lastHidden_{0}, longestGap_{0};  // server time
};

// Minimised, the window has no drawing area: the bodies stay where they
// were, moving to and fro in place, while the frames go on; restored, the
// scene is where it was. It has moved on only by the frames made while the
// window was mapped: a few before the window manager hid it, and those while
// it shows it again (openbox animates that for a fifth of a second).
TEST_F(ProgramWithWindowManagerTest, MinimisingHoldsTheScene) {
    // Along either axis, pixels: the largest step a body of the starting
    // scene takes in a frame during its first minute (3.1), and what a body
    // held in place may wander; a scene that flew on while minimised is 150
    // pixels or more away.
    constexpr double kMostStep = 3.5;
    constexpr int kDrift = 10;
    constexpr int kFramesMissed = 2;  // made before the program saw a change
    using Clock = std::chrono::steady_clock;
    // The frames follow a 10 ms timer, one at most a tick, so the time the
    // window may have been shown bounds the frames that moved the scene. The
    // caption does not count them: it reaches the server only when its text
    // changes, at most once a refresh, and a steady rate keeps one text for
    // many frames.
    const auto mostFramesIn = [](Clock::duration span) {
        return static_cast<int>(span / std::chrono::milliseconds(10)) + 1;
    };
    ProgramRun program(server_);
    ASSERT_TRUE(program.Shown()) << program.Process().Output();
    const XClient& client = program.Client();
    const xcb_window_t window = program.Window();
    const auto ink = [&] {
        const testsupport::Geometry g = client.WindowGeometry(window);
        return apptest::InkInside(client.Capture(window, g.Width, g.Height));
    };
    FrameWatch frames(server_.Display(), window);
    const Clock::time_point beforeTaken = Clock::now();
    const apptest::Ink before = ink();

    client.Minimise(window);
    ASSERT_TRUE(Eventually([&] { return !client.Viewable(window); }));
    const Clock::duration shownBefore = Clock::now() - beforeTaken;
    // Frames go on while minimised: the caption changes for long enough
    // that a scene let loose would fly far.
    ASSERT_TRUE(Eventually(
        [&] {
            frames.Update();
            return frames.HiddenSpan() >= std::chrono::seconds(2);
        },
        kStartDeadline))
        << "the frames stopped while minimised, after " << frames.Hidden() << " caption changes";
    const Clock::time_point restored = Clock::now();
    client.Activate(window);
    ASSERT_TRUE(program.Shown()) << program.Process().Output();
    const apptest::Ink after = ink();
    const Clock::duration shownAfter = Clock::now() - restored;
    frames.Update();

    // The caption changes made while hidden were never a second apart, as
    // frames that stopped or slowed to one a second would be; a loaded
    // machine leaves a gap of half a second at worst.
    EXPECT_LT(frames.LongestHiddenGap(), std::chrono::seconds(1))
        << "the frames paused while minimised";
    const int shown = mostFramesIn(shownBefore) + mostFramesIn(shownAfter) + 2 * kFramesMissed;
    const auto moved = static_cast<int>(kMostStep * shown) + kDrift;
    EXPECT_EQ(apptest::MovedBlob(before, after, moved), "")
        << "at most " << shown << " frames shown, " << frames.Hidden() << " caption changes hidden";
    EXPECT_EQ(after.Stray, 0);
    EXPECT_LE(after.White, apptest::kMostInk);
    EXPECT_EQ(program.Process().Output(), "");
}

TEST_F(ProgramWithWindowManagerTest, ClosingTheWindowEndsTheProgramCleanly) {
    ProgramRun program(server_);
    ASSERT_TRUE(program.WaitForCaption(FrameRateCaption())) << program.Process().Output();
    program.Client().SendDeleteWindow(program.Window());
    EXPECT_EQ(program.Process().Wait(kExitDeadline), 0);
    EXPECT_EQ(program.Process().Output(), "");
}

}  // namespace
