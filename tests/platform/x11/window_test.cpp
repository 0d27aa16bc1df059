// The X implementation of the window system, on a private Xvfb: what only X
// has (Xft.dpi, batched arcs and graphics contexts, the caption's properties,
// other clients destroying, resizing and exposing the window, deep screens).
// The tests shared with Wayland are in window_system_test.cpp.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/window_system.h"
#include "tests/support/inspection.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/window_fixture.h"

namespace {

using platform::kBlack;
using platform::kWhite;
using platform::Rgb;
using testsupport::Count;
using testsupport::Image;
using testsupport::kTestSurface;
using testsupport::kTestWindow;
using testsupport::ScriptedHandler;

class WindowTest : public testsupport::XServerTest, protected testsupport::WindowWithSurfaces {
  protected:
    void SetUp() override {
        XServerTest::SetUp();
        OpenTestWindow();
    }
    void TearDown() override {
        timer_.reset();
        CloseTestWindow();
    }

    // Runs the window for the given number of ticks once it is on the screen
    // (see testsupport::RunTicks); returns the X errors reported on stderr.
    std::string RunTicks(
        int ticks, const std::function<void(int)>& tick = [](int) {}) {
        const testsupport::XClient client(Server().Display());
        return testsupport::RunTicks(
            *window_, handler_, testsupport::ShownWhole(client, kTestWindow.Class), ticks, tick);
    }

    std::unique_ptr<platform::Timer> timer_;
};

TEST_F(WindowTest, DensityComesFromXftDpiWhenSane) {
    testsupport::XClient client(Server().Display());
    const auto setResources = [&](std::string_view resources) {
        xcb_change_property(client.Connection(), XCB_PROP_MODE_REPLACE, client.Root(),
                            XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(resources.size()), resources.data());
        client.Sync();
    };
    struct Case {
        std::string_view resources;
        int pixelsPerInch;
    };
    const Case cases[] = {
        {"Xft.dpi:\t120\n", 120},   {"Xcursor.size:\t24\nXft.dpi:\t144\nXft.antialias:\t1\n", 144},
        {"Xft.dpi:\t0\n", 96},      {"Xft.dpi:\tlots\n", 96},
        {"Xft.dpi:\t100000\n", 96}, {"Xft.antialias:\t1\n", 96},
        {"*dpi:\t192\n", 192},      {"Xft.dpi:\t72\n*dpi:\t192\n", 72},
    };
    for (const Case& c : cases) {
        setResources(c.resources);
        const auto window = testsupport::OpenWindow(kTestWindow);
        EXPECT_EQ(window->Pixels(1440), c.pixelsPerInch) << c.resources;
    }
    xcb_delete_property(client.Connection(), client.Root(), XCB_ATOM_RESOURCE_MANAGER);
    client.Sync();
}

// Circles drawn one after another go to the server together; they must leave
// the pixels that drawing them one at a time leaves, in the order drawn, also
// across changes of colour.
TEST_F(WindowTest, CirclesDrawnTogetherLeaveThePixelsOfOneAtATime) {
    platform::Surface& together = NewSurface();
    platform::Surface& apart = NewSurface();
    const struct {
        float x, y, radius;
        Rgb colour;
    } circles[] = {{100.3F, 100.7F, 28, kWhite},
                   {140.5F, 110.25F, 28, kWhite},
                   {120, 95, 4.7F, kWhite},
                   {100.3F, 100.7F, 28, kBlack},
                   {130, 100, 20, kWhite},
                   {140.5F, 110.25F, 28, kBlack},
                   {3, 3, 5, kWhite},
                   {884, 716, 3, kWhite}};
    // All on one surface first: drawing on another in between would send
    // them one by one.
    for (const auto& c : circles) {
        together.DrawCircle(c.x, c.y, c.radius, c.colour);
    }
    for (const auto& c : circles) {
        apart.DrawCircle(c.x, c.y, c.radius, c.colour);
        testsupport::Capture(apart);  // reading the image sends what was drawn
    }
    const Image image = testsupport::Capture(together);
    EXPECT_GT(Count(image, kWhite), 100U);
    EXPECT_TRUE(image.Pixels == testsupport::Capture(apart).Pixels);
}

// Past the colours that have a graphics context of their own, colours share
// one; each circle must still come out in its own colour.
TEST_F(WindowTest, EveryColourIsDrawnInItsOwnColour) {
    platform::Surface& surface = NewSurface();
    std::vector<Rgb> colours;
    for (int i = 0; i < 24; ++i) {
        colours.push_back(
            {static_cast<std::uint8_t>(10 * i + 5), 128, static_cast<std::uint8_t>(250 - 10 * i)});
        surface.DrawCircle(static_cast<float>(20 + 30 * i), 100, 10, colours.back());
        surface.DrawCircle(static_cast<float>(20 + 30 * i), 200, 10, colours.back());
    }
    const Image image = testsupport::Capture(surface);
    for (const Rgb& colour : colours) {
        EXPECT_GT(Count(image, colour), 40U) << int{colour.Red};
    }
}

// A window manager redraws its title bar for every caption set, so text that
// is shown already is not set again, also the designed caption. Each caption
// is set a refresh period after the one before, and reaches the server.
TEST_F(WindowTest, CaptionIsSetOnlyWhenItsTextChanges) {
    // Longer than the refresh period of Xvfb's screen, which gives no rate.
    constexpr std::chrono::milliseconds kApart{20};
    const testsupport::XClient client(Server().Display());
    std::optional<xcb_window_t> ours;
    const std::string_view captions[] = {kTestWindow.Caption, "fps:100.0", "fps:100.0",
                                         "fps:99.9",          "fps:99.9",  kTestWindow.Caption};
    std::size_t next = 0;
    auto last = std::chrono::steady_clock::now();
    RunTicks(testsupport::kMostTicksToShow, [&](int tick) {
        if (tick == 0) {  // the window is known to the server once it runs
            ours = client.FindWindow(kTestWindow.Class, std::chrono::seconds(2));
            ASSERT_TRUE(ours);
            const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
            xcb_change_window_attributes(client.Connection(), *ours, XCB_CW_EVENT_MASK, mask);
            client.Sync();
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - last < kApart) {
            return;
        }
        last = now;
        if (next == std::size(captions)) {
            window_->Close();  // the last caption has had its period
            return;
        }
        window_->SetCaption(captions[next++]);
    });
    ASSERT_TRUE(ours);
    client.Sync();

    const xcb_atom_t netWmName = client.Atom("_NET_WM_NAME");
    int netWmNames = 0, wmNames = 0;
    while (const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{
        xcb_poll_for_event(client.Connection()), &std::free}) {
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            netWmNames += notify->atom == netWmName ? 1 : 0;
            wmNames += notify->atom == XCB_ATOM_WM_NAME ? 1 : 0;
        }
    }
    EXPECT_EQ(netWmNames, 3);  // fps:100.0, fps:99.9, and the designed caption again
    EXPECT_EQ(wmNames, 3);
    EXPECT_EQ(client.StringProperty(*ours, "_NET_WM_NAME"), kTestWindow.Caption);
    EXPECT_EQ(client.StringProperty(*ours, "WM_NAME"), kTestWindow.Caption);
}

// The window paces its caption by the clock it was given: while that clock
// stands still, no caption after the first is ever due, and the newest
// reaches the server only as the window closes.
class StandingClock final : public platform::Clock {
  public:
    double Seconds() override { return 1000; }
};

class StandingClockTest : public testsupport::XServerTest {
  protected:
    StandingClock clock_;  // outlives the window
    std::unique_ptr<platform::Window> window_;
};

TEST_F(StandingClockTest, CaptionWaitsForTheWindowsClock) {
    constexpr int kTicks = 20;  // at a steady clock's pace, fps:1.0 would be shown by the second
    window_ = platform::OpenWindow(kTestWindow, clock_);
    const testsupport::XClient client(Server().Display());
    ScriptedHandler handler;
    const auto timer = window_->CreateTimer(std::chrono::milliseconds(5));
    std::vector<std::string> shown;  // _NET_WM_NAME at each tick
    std::optional<xcb_window_t> ours;
    handler.OnTimer = [&] {
        if (!ours) {
            ours = client.FindWindow(kTestWindow.Class, std::chrono::seconds(2));
            ASSERT_TRUE(ours);
        }
        testsupport::SyncWindow(*window_);
        shown.push_back(client.StringProperty(*ours, "_NET_WM_NAME"));
        window_->SetCaption(shown.size() == 1 ? "fps:1.0" : "fps:2.0");
        if (shown.size() == kTicks) {
            window_->Close();
        }
    };
    window_->Run(handler);
    ASSERT_TRUE(ours);
    testsupport::SyncWindow(*window_);
    EXPECT_EQ(shown, std::vector<std::string>(kTicks, std::string(kTestWindow.Caption)));
    EXPECT_EQ(client.StringProperty(*ours, "_NET_WM_NAME"), "fps:2.0");
}

// Destroyed from outside, the window cannot go on: the run ends with an
// error instead of failing requests frame after frame.
TEST_F(WindowTest, WindowDestroyedByAnotherClientEndsTheRun) {
    testsupport::XClient client(Server().Display());
    timer_ = window_->CreateTimer(std::chrono::milliseconds(5));
    int ticks = 0;
    handler_.OnTimer = [&] {
        if (++ticks == 2) {
            const auto ours = client.FindWindow("gravity-test", std::chrono::seconds(2));
            ASSERT_TRUE(ours);
            xcb_destroy_window(client.Connection(), *ours);
            client.Sync();
        }
        if (ticks == 200) {
            window_->Close();
        }
    };
    testsupport::StderrCapture errors;
    try {
        window_->Run(handler_);
        ADD_FAILURE() << "the run went on";
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.what(), "the window was destroyed by another program");
    }
    EXPECT_EQ(errors.Release(), "");
    EXPECT_LT(ticks, 10);
}

// Where the window grew, it shows its own background, also when no surface
// is laid out over the new part.
TEST_F(WindowTest, GrownWindowIsPaintedWhereItGrew) {
    platform::Surface& surface = NewSurface();
    surface.DrawCircle(100, 100, 28, kWhite);
    testsupport::XClient client(Server().Display());
    RunTicks(3, [&](int tick) {
        if (tick == 0) {
            const auto ours = client.FindWindow("gravity-test", std::chrono::seconds(2));
            ASSERT_TRUE(ours);
            client.Resize(*ours, 1010, 765);
            client.Sync();
        }
    });
    const Image window = testsupport::Capture(*window_);
    ASSERT_EQ(window.Width, 1010);
    for (const auto& [x, y] : {std::pair{1000, 100}, {500, 760}, {1009, 764}, {935, 300}}) {
        EXPECT_EQ(window.At(x, y), (Rgb{240, 240, 240})) << x << "," << y;
    }
}

// On a screen with 10 bits a channel, white is all ones, not a quarter grey.
TEST(DeepScreen, ColoursFillTheChannels) {
    testsupport::XServer deep({.Depth = 30});  // larger than the window, which must show whole
    const std::string shared = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", deep.Display().c_str(), 1);
    std::uint32_t white = 0, background = 0;
    {
        const auto window = testsupport::OpenWindow(kTestWindow);
        const auto surface = window->CreateSurface(kTestSurface);
        surface->DrawCircle(100, 100, 28, kWhite);
        const auto timer = window->CreateTimer(std::chrono::milliseconds(5));
        const testsupport::XClient watcher(deep.Display());
        testsupport::ShownWatch watch(watcher, *window, kTestWindow.Class);
        int ticks = 0;
        ScriptedHandler handler;
        // Read once the window is on the screen and repainted for it.
        handler.OnTimer = [&] {
            if (watch.Shown() || ++ticks == testsupport::kMostTicksToShow) {
                window->Close();
            }
        };
        window->Run(handler);
        ASSERT_LT(ticks, testsupport::kMostTicksToShow) << "the window was not shown";
        testsupport::SyncWindow(*window);  // every drawing request done

        testsupport::XClient client(deep.Display());
        const auto ours = client.FindWindow("gravity-test", std::chrono::seconds(2));
        ASSERT_TRUE(ours);
        const auto pixel = [&](int x, int y) {
            xcb_connection_t* c = client.Connection();
            std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
                xcb_get_image_reply(
                    c,
                    xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, *ours, static_cast<std::int16_t>(x),
                                  static_cast<std::int16_t>(y), 1, 1, ~0U),
                    nullptr),
                &std::free);
            std::uint32_t value = 0;
            if (reply) {
                std::memcpy(&value, xcb_get_image_data(reply.get()), sizeof value);
            }
            return value & 0x3FFFFFFF;
        };
        const Image image = testsupport::Capture(*surface);
        for (int x = 0; x < image.Width && white == 0; ++x) {
            if (image.At(x, 72) == kWhite) {
                white = pixel(40 + 2 + x, 8 + 2 + 72);
            }
        }
        background = pixel(10, 400);
    }
    setenv("DISPLAY", shared.c_str(), 1);
    EXPECT_EQ(white, 0x3FFFFFFFU);
    const std::uint32_t grey = (240U << 2) | (240U >> 6);  // 240 of 255 in 10 bits
    EXPECT_EQ(background, grey << 20 | grey << 10 | grey);
}

// A burst of sizes, as while the window's edge is dragged, is laid out once,
// at the last size; the same size again is no change at all.
TEST_F(WindowTest, BurstOfSizesIsLaidOutOnceAtTheLast) {
    testsupport::XClient client(Server().Display());
    std::vector<std::pair<int, int>> laidOut;
    handler_.OnResize = [&] {
        laidOut.emplace_back(window_->ClientWidth(), window_->ClientHeight());
    };
    RunTicks(4, [&](int tick) {
        const auto ours = client.FindWindow("gravity-test", std::chrono::seconds(2));
        ASSERT_TRUE(ours);
        if (tick == 1) {
            for (int step = 1; step <= 20; ++step) {
                client.Resize(*ours, 400 + 10 * step, 300 + 5 * step);
            }
            client.Sync();  // all sizes are sent before the loop reads any
        }
        if (tick == 2) {
            client.Resize(*ours, 600, 400);
            client.Sync();
        }
    });
    const std::vector<std::pair<int, int>> expected = {{932, 742}, {600, 400}};
    EXPECT_EQ(laidOut, expected);
}

// Exposures that arrive together, as when a window over this one goes, are
// repainted once, in one repaint of all the places exposed.
TEST_F(WindowTest, ExposuresThatArriveTogetherAreRepaintedOnce) {
    testsupport::XClient client(Server().Display());
    testsupport::RepaintStatistics repaint;
    RunTicks(4, [&](int tick) {
        if (tick == 1) {
            const auto ours = client.FindWindow("gravity-test", std::chrono::seconds(2));
            ASSERT_TRUE(ours);
            for (const std::int16_t x : {std::int16_t{10}, std::int16_t{100}, std::int16_t{200}}) {
                xcb_clear_area(client.Connection(), 1 /* send Expose */, *ours, x, 10, 20, 20);
            }
            client.Sync();  // all three are sent before the loop reads any
        }
        // The tick after the one that follows them: a tick that fell due in
        // the same wake-up came before their repaint.
        if (tick == 3) {
            repaint = testsupport::LastRepaint(*window_);
        }
    });
    EXPECT_EQ(repaint.Rectangles, 3);
    EXPECT_EQ(repaint.Pixels, 3 * 20 * 20);
}

TEST_F(WindowTest, ExposedWindowIsRepaintedFromTheImages) {
    platform::Surface& surface = NewSurface();
    surface.DrawCircle(100, 100, 28, kWhite);
    testsupport::XClient client(Server().Display());
    std::optional<xcb_window_t> ours;
    RunTicks(3, [&](int tick) {
        if (tick == 0) {
            ours = client.FindWindow("gravity-test", std::chrono::seconds(2));
            ASSERT_TRUE(ours);
            // Scribble over the whole window from outside, then have the
            // server send Expose for all of it, as when a window goes away.
            xcb_connection_t* c = client.Connection();
            const xcb_gcontext_t gc = xcb_generate_id(c);
            const std::uint32_t grey = 0x808080;
            xcb_create_gc(c, gc, *ours, XCB_GC_FOREGROUND, &grey);
            const xcb_rectangle_t all{0, 0, 2000, 2000};
            xcb_poly_fill_rectangle(c, *ours, gc, 1, &all);
            xcb_clear_area(c, 1 /* send Expose */, *ours, 0, 0, 0, 0);
            xcb_free_gc(c, gc);
            client.Sync();
        }
    });
    const Image window = testsupport::Capture(*window_);
    const Image image = testsupport::Capture(surface);
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            ASSERT_EQ(window.At(40 + 2 + x, 8 + 2 + y), image.At(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(image.At(100, 72), kWhite);
    EXPECT_NE(window.At(5, 5), (Rgb{128, 128, 128}));
}

}  // namespace
