// The X implementation of the window system, on a private Xvfb.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "platform/inspection.h"
#include "platform/window_system.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/window_fixture.h"

namespace {

using platform::Image;
using platform::kBlack;
using platform::kWhite;
using platform::Rgb;
using testsupport::ScriptedHandler;

constexpr platform::WindowDesign kDesign{"window test", 13980, 11130, false, "gravity-test"};
constexpr platform::SurfaceDesign kSurface{600,   120,    13335,
                                           10815, kBlack, platform::BorderStyle::Sunken};

// Ten seconds of ticks: far more than a window takes to be shown on a loaded
// machine.
constexpr int kMostTicksToShow = 2000;

std::size_t Count(const Image& image, Rgb colour) {
    return static_cast<std::size_t>(std::count(image.Pixels.begin(), image.Pixels.end(), colour));
}

class WindowTest : public testsupport::XServerTest {
  protected:
    void SetUp() override { window_ = platform::OpenWindow(kDesign); }
    void TearDown() override {
        surfaces_.clear();
        timer_.reset();
        window_.reset();
    }

    platform::Surface& NewSurface(const platform::SurfaceDesign& design = kSurface) {
        surfaces_.push_back(window_->CreateSurface(design));
        return *surfaces_.back();
    }

    // Shows the window and runs its event loop for the given number of timer
    // ticks, calling each tick, counted from when the window is on the screen
    // and repainted for it; X errors would be reported on stderr, which the
    // run returns.
    std::string RunTicks(
        int ticks, const std::function<void(int)>& tick = [](int) {}) {
        timer_ = window_->CreateTimer(std::chrono::milliseconds(5));
        const testsupport::XClient client(Server().Display());
        testsupport::ShownWatch watch(client, *window_, kDesign.Class);
        int count = 0, waited = 0;
        handler_.OnTimer = [&] {
            if (!watch.Shown()) {
                if (++waited == kMostTicksToShow) {
                    ADD_FAILURE() << "the window was not shown";
                    window_->Close();
                }
                return;
            }
            if (count == ticks) {
                window_->Close();
                return;
            }
            tick(count++);
        };
        testsupport::StderrCapture errors;
        window_->Run(handler_);
        return errors.Release();
    }

    std::unique_ptr<platform::Window> window_;
    std::vector<std::unique_ptr<platform::Surface>> surfaces_;
    std::unique_ptr<platform::Timer> timer_;
    ScriptedHandler handler_;
};

TEST_F(WindowTest, DesignsInTwipsBecomePixelsAt96Dpi) {
    EXPECT_EQ(window_->Pixels(15), 1);
    EXPECT_EQ(window_->ClientWidth(), 932);
    EXPECT_EQ(window_->ClientHeight(), 742);
    platform::Surface& surface = NewSurface();
    EXPECT_EQ(surface.InnerWidth(), 885);
    EXPECT_EQ(surface.InnerHeight(), 717);
    const Image image = platform::Capture(surface);
    EXPECT_EQ(image.Width, 885);
    EXPECT_EQ(Count(image, kBlack), image.Pixels.size());
}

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
        const auto window = platform::OpenWindow(kDesign);
        EXPECT_EQ(window->Pixels(1440), c.pixelsPerInch) << c.resources;
    }
    xcb_delete_property(client.Connection(), client.Root(), XCB_ATOM_RESOURCE_MANAGER);
    client.Sync();
}

TEST_F(WindowTest, CircleDrawnInTheBackgroundColourIsErasedExactly) {
    platform::Surface& surface = NewSurface();
    // Overlapping circles at fractional positions, like bodies in contact.
    const float circles[][3] = {
        {100.3F, 100.7F, 28}, {140.5F, 110.25F, 28}, {120, 95, 4.7F}, {3, 3, 5}, {884, 716, 3}};
    for (const auto& c : circles) {
        surface.DrawCircle(c[0], c[1], c[2], kWhite);
    }
    EXPECT_GT(Count(platform::Capture(surface), kWhite), 300U);
    for (const auto& c : circles) {
        surface.DrawCircle(c[0], c[1], c[2], kBlack);
    }
    const Image image = platform::Capture(surface);
    EXPECT_EQ(Count(image, kBlack), image.Pixels.size());
}

TEST_F(WindowTest, ResizeKeepsContentAtTheSameInnerCoordinates) {
    platform::Surface& surface = NewSurface();
    surface.DrawCircle(50, 50, 10, kWhite);
    const Image before = platform::Capture(surface);

    surface.SetBounds(0, 0, 1204, 904);  // inner 1200 x 900
    const Image grown = platform::Capture(surface);
    ASSERT_EQ(grown.Width, 1200);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(grown.At(x, y), before.At(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(Count(grown, kWhite), Count(before, kWhite));

    // Shrinking cuts the circle; growing again brings background, not the cut part.
    surface.SetBounds(0, 0, 54, 54);
    surface.SetBounds(0, 0, 1204, 904);
    const Image regrown = platform::Capture(surface);
    EXPECT_LT(Count(regrown, kWhite), Count(before, kWhite));
    EXPECT_EQ(regrown.At(60, 50), kBlack);
}

TEST_F(WindowTest, SurfaceSmallerThanItsBorderIgnoresDrawing) {
    platform::Surface& surface = NewSurface();
    surface.SetBounds(0, 0, 3, 1);
    EXPECT_EQ(surface.InnerWidth(), 0);
    EXPECT_EQ(surface.InnerHeight(), 0);
    const std::string errors = RunTicks(3, [&](int) {
        surface.DrawCircle(0, 0, 28, kWhite);
        surface.SetBounds(0, 0, 5, 5);  // 1 x 1 inside
        surface.DrawCircle(0.4F, 0.4F, 3, kWhite);
        surface.SetBounds(0, 0, 1, 1);
    });
    EXPECT_EQ(errors, "");
    EXPECT_EQ(platform::Capture(surface).Pixels.size(), 0U);
}

TEST_F(WindowTest, ShapesFarOutsideAreSkippedWithoutWrappingAround) {
    platform::Surface& surface = NewSurface();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // 65536 + 100 would land on 100 if it wrapped in 16 bits.
    const float circles[][3] = {{65636, 100, 28},  {100, 65636, 28}, {-65436, 100, 28},
                                {100, -65436, 28}, {32867, 100, 28}, {1e30F, 5, 3},
                                {kNaN, 100, 28},   {100, kInf, 28},  {100, 100, kNaN},
                                {100, 100, -5},    {100, 100, 1e9F}, {-kInf, -kInf, 3}};
    const std::string errors = RunTicks(2, [&](int) {
        for (const auto& c : circles) {
            surface.DrawCircle(c[0], c[1], c[2], kWhite);
        }
    });
    EXPECT_EQ(errors, "");
    const Image image = platform::Capture(surface);
    EXPECT_EQ(Count(image, kBlack), image.Pixels.size());
}

TEST_F(WindowTest, CopyTakesTheSettingsAndStartsHidden) {
    platform::Surface& original = NewSurface();
    original.SetBounds(10, 20, 300, 200);
    original.DrawCircle(50, 50, 10, kWhite);
    surfaces_.push_back(window_->CopySurface(original));
    platform::Surface& copy = *surfaces_.back();
    EXPECT_EQ(copy.InnerWidth(), 296);
    EXPECT_EQ(copy.InnerHeight(), 196);
    const Image blank = platform::Capture(copy);
    EXPECT_EQ(Count(blank, kBlack), blank.Pixels.size());

    // Hidden, it does not cover the original in the window.
    RunTicks(1);
    const Image shown = platform::Capture(*window_);
    EXPECT_EQ(shown.At(10 + 2 + 40, 20 + 2 + 50), kWhite);
}

// The window shows the front surface: its border, and its image inside.
TEST_F(WindowTest, WindowShowsTheFrontSurface) {
    platform::Surface& back = NewSurface();
    platform::Surface& front = NewSurface();
    back.DrawCircle(200, 200, 28, kWhite);
    front.DrawCircle(400, 300, 28, kWhite);
    RunTicks(1);

    const Image window = platform::Capture(*window_);
    const Image image = platform::Capture(front);
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            ASSERT_EQ(window.At(40 + 2 + x, 8 + 2 + y), image.At(x, y)) << x << "," << y;
        }
    }
    // A sunken border: darker at the top and left than at the bottom and right.
    const auto brightness = [](Rgb c) { return c.Red + c.Green + c.Blue; };
    for (int ring = 0; ring < 2; ++ring) {
        const Rgb top = window.At(40 + 400, 8 + ring);
        const Rgb left = window.At(40 + ring, 8 + 300);
        const Rgb bottom = window.At(40 + 400, 8 + 720 - ring);
        const Rgb right = window.At(40 + 888 - ring, 8 + 300);
        EXPECT_LT(brightness(top), brightness(bottom)) << ring;
        EXPECT_LT(brightness(left), brightness(right)) << ring;
    }
    // Around the surface, the window's own background.
    EXPECT_NE(window.At(20, 400), kBlack);
    EXPECT_NE(window.At(931, 741), kBlack);
}

// Two surfaces laid over each other: each flip shows the other one, and the
// repaint covers only where they differ.
TEST_F(WindowTest, FlipRepaintsOnlyAroundWhatWasDrawn) {
    platform::Surface& first = NewSurface();
    platform::Surface& second = NewSurface();
    for (platform::Surface* s : {&first, &second}) {
        s->SetBounds(0, 0, window_->ClientWidth(), window_->ClientHeight());
    }
    platform::RepaintStatistics flip;
    RunTicks(4, [&](int tick) {
        switch (tick) {
            case 0:
                second.DrawCircle(100, 100, 28, kWhite);
                second.DrawCircle(500, 400, 3, kWhite);
                break;
            case 1:  // the first comes up blank; the circles go from view
                first.BringToFront();
                break;
            case 2:
                flip = platform::LastRepaint(*window_);
                break;
            default:
                break;
        }
    });
    EXPECT_EQ(flip.Rectangles, 2);
    EXPECT_LE(flip.Pixels, 58 * 58 + 8 * 8);
    // Inside the border the window shows the blank first surface.
    const Image window = platform::Capture(*window_);
    for (int y = 2; y < window.Height - 2; ++y) {
        for (int x = 2; x < window.Width - 2; ++x) {
            ASSERT_EQ(window.At(x, y), kBlack) << x << "," << y;
        }
    }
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

// Shapes cut off whole by a shrinking surface leave no record behind: if they
// did, the records would pile up until every flip repainted everything.
TEST_F(WindowTest, ShapesCutOffByAShrinkAreForgotten) {
    platform::Surface& first = NewSurface();
    platform::Surface& second = NewSurface();
    const auto layOut = [&](int width, int height) {
        for (platform::Surface* s : {&first, &second}) {
            s->SetBounds(0, 0, width, height);
        }
    };
    layOut(window_->ClientWidth(), window_->ClientHeight());
    platform::RepaintStatistics flip;
    RunTicks(3, [&](int tick) {
        if (tick == 0) {
            for (int i = 0; i < 40; ++i) {
                const float y = 20.0F + 15.0F * static_cast<float>(i);
                first.DrawCircle(800, y, 5, kWhite);
                layOut(300, 300);  // the circle is now outside the image
                first.DrawCircle(800, y, 5, kBlack);
                layOut(window_->ClientWidth(), window_->ClientHeight());
            }
        }
        if (tick == 1) {
            second.DrawCircle(100, 100, 3, kWhite);
            first.BringToFront();
        }
        if (tick == 2) {
            flip = platform::LastRepaint(*window_);
        }
    });
    EXPECT_EQ(flip.Rectangles, 1);
    EXPECT_LE(flip.Pixels, 8 * 8);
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
    const Image window = platform::Capture(*window_);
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
        const auto window = platform::OpenWindow(kDesign);
        const auto surface = window->CreateSurface(kSurface);
        surface->DrawCircle(100, 100, 28, kWhite);
        const auto timer = window->CreateTimer(std::chrono::milliseconds(5));
        const testsupport::XClient watcher(deep.Display());
        testsupport::ShownWatch watch(watcher, *window, kDesign.Class);
        int ticks = 0;
        ScriptedHandler handler;
        // Read once the window is on the screen and repainted for it.
        handler.OnTimer = [&] {
            if (watch.Shown() || ++ticks == kMostTicksToShow) {
                window->Close();
            }
        };
        window->Run(handler);
        ASSERT_LT(ticks, kMostTicksToShow) << "the window was not shown";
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
        const Image image = platform::Capture(*surface);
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
    const Image window = platform::Capture(*window_);
    const Image image = platform::Capture(surface);
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            ASSERT_EQ(window.At(40 + 2 + x, 8 + 2 + y), image.At(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(image.At(100, 72), kWhite);
    EXPECT_NE(window.At(5, 5), (Rgb{128, 128, 128}));
}

}  // namespace
