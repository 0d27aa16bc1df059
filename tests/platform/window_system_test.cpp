// The window system on both backends, X and Wayland, from one fixture: each
// test runs on a private Xvfb and on a private headless weston.
#include "platform/window_system.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/display_server.h"
#include "tests/support/inspection.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/window_fixture.h"

namespace {

using platform::kBlack;
using platform::kWhite;
using platform::Rgb;
using testsupport::Backend;
using testsupport::Count;
using testsupport::Image;
using testsupport::kTestSurface;
using testsupport::kTestWindow;
using testsupport::ScriptedHandler;

class WindowSystemTest : public testing::TestWithParam<Backend>,
                         protected testsupport::WindowWithSurfaces {
  protected:
    void SetUp() override {
        testsupport::SharedServer(GetParam()).BecomeClient();
        OpenTestWindow();
    }
    void TearDown() override { CloseTestWindow(); }

    // Runs the window for the given number of ticks once it is on the screen
    // (see testsupport::RunTicks); returns what the window system complained
    // of on stderr.
    std::string RunTicks(
        int ticks, const std::function<void(int)>& tick = [](int) {}) {
        const testsupport::DisplayServer& server = testsupport::SharedServer(GetParam());
        return testsupport::RunTicks(
            *window_, handler_, [&] { return server.ShownWhole(kTestWindow.Class); }, ticks, tick);
    }
};

// Both at 96 dpi: X without Xft.dpi, Wayland on an output of scale 1.
TEST_P(WindowSystemTest, DesignsInTwipsBecomePixelsAt96Dpi) {
    EXPECT_EQ(window_->Pixels(15), 1);
    EXPECT_EQ(window_->ClientWidth(), 932);
    EXPECT_EQ(window_->ClientHeight(), 742);
    platform::Surface& surface = NewSurface();
    EXPECT_EQ(surface.InnerWidth(), 885);
    EXPECT_EQ(surface.InnerHeight(), 717);
    const Image image = testsupport::Capture(surface);
    EXPECT_EQ(image.Width, 885);
    EXPECT_EQ(Count(image, kBlack), image.Pixels.size());
}

TEST_P(WindowSystemTest, CircleDrawnInTheBackgroundColourIsErasedExactly) {
    platform::Surface& surface = NewSurface();
    // Overlapping circles at fractional positions, like bodies in contact.
    const float circles[][3] = {
        {100.3F, 100.7F, 28}, {140.5F, 110.25F, 28}, {120, 95, 4.7F}, {3, 3, 5}, {884, 716, 3}};
    for (const auto& c : circles) {
        surface.DrawCircle(c[0], c[1], c[2], kWhite);
    }
    EXPECT_GT(Count(testsupport::Capture(surface), kWhite), 300U);
    for (const auto& c : circles) {
        surface.DrawCircle(c[0], c[1], c[2], kBlack);
    }
    const Image image = testsupport::Capture(surface);
    EXPECT_EQ(Count(image, kBlack), image.Pixels.size());
}

TEST_P(WindowSystemTest, ResizeKeepsContentAtTheSameInnerCoordinates) {
    platform::Surface& surface = NewSurface();
    surface.DrawCircle(50, 50, 10, kWhite);
    const Image before = testsupport::Capture(surface);

    surface.SetBounds({0, 0, 1204, 904});  // inner 1200 x 900
    const Image grown = testsupport::Capture(surface);
    ASSERT_EQ(grown.Width, 1200);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(grown.At(x, y), before.At(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(Count(grown, kWhite), Count(before, kWhite));

    // Shrinking cuts the circle; growing again brings background, not the cut part.
    surface.SetBounds({0, 0, 54, 54});
    surface.SetBounds({0, 0, 1204, 904});
    const Image regrown = testsupport::Capture(surface);
    EXPECT_LT(Count(regrown, kWhite), Count(before, kWhite));
    EXPECT_EQ(regrown.At(60, 50), kBlack);
}

TEST_P(WindowSystemTest, SurfaceSmallerThanItsBorderIgnoresDrawing) {
    platform::Surface& surface = NewSurface();
    surface.SetBounds({0, 0, 3, 1});
    EXPECT_EQ(surface.InnerWidth(), 0);
    EXPECT_EQ(surface.InnerHeight(), 0);
    const std::string errors = RunTicks(3, [&](int) {
        surface.DrawCircle(0, 0, 28, kWhite);
        surface.SetBounds({0, 0, 5, 5});  // 1 x 1 inside
        surface.DrawCircle(0.4F, 0.4F, 3, kWhite);
        surface.SetBounds({0, 0, 1, 1});
    });
    EXPECT_EQ(errors, "");
    EXPECT_EQ(testsupport::Capture(surface).Pixels.size(), 0U);
}

TEST_P(WindowSystemTest, ShapesFarOutsideAreSkippedWithoutWrappingAround) {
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
    const Image image = testsupport::Capture(surface);
    EXPECT_EQ(Count(image, kBlack), image.Pixels.size());
}

TEST_P(WindowSystemTest, CopyTakesTheSettingsAndStartsHidden) {
    platform::Surface& original = NewSurface();
    original.SetBounds({10, 20, 300, 200});
    original.DrawCircle(50, 50, 10, kWhite);
    surfaces_.push_back(window_->CopySurface(original));
    platform::Surface& copy = *surfaces_.back();
    EXPECT_EQ(copy.InnerWidth(), 296);
    EXPECT_EQ(copy.InnerHeight(), 196);
    const Image blank = testsupport::Capture(copy);
    EXPECT_EQ(Count(blank, kBlack), blank.Pixels.size());

    // Hidden, it does not cover the original in the window.
    RunTicks(1);
    const Image shown = testsupport::Capture(*window_);
    EXPECT_EQ(shown.At(10 + 2 + 40, 20 + 2 + 50), kWhite);
}

// The window shows the front surface: its border, and its image inside.
TEST_P(WindowSystemTest, WindowShowsTheFrontSurface) {
    platform::Surface& back = NewSurface();
    platform::Surface& front = NewSurface();
    back.DrawCircle(200, 200, 28, kWhite);
    front.DrawCircle(400, 300, 28, kWhite);
    RunTicks(1);

    const Image window = testsupport::Capture(*window_);
    const Image image = testsupport::Capture(front);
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
TEST_P(WindowSystemTest, FlipRepaintsOnlyAroundWhatWasDrawn) {
    platform::Surface& first = NewSurface();
    platform::Surface& second = NewSurface();
    for (platform::Surface* s : {&first, &second}) {
        s->SetBounds({0, 0, window_->ClientWidth(), window_->ClientHeight()});
    }
    testsupport::RepaintStatistics flip;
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
                flip = testsupport::LastRepaint(*window_);
                break;
            default:
                break;
        }
    });
    EXPECT_EQ(flip.Rectangles, 2);
    EXPECT_LE(flip.Pixels, 58 * 58 + 8 * 8);
    // Inside the border the window shows the blank first surface.
    const Image window = testsupport::Capture(*window_);
    for (int y = 2; y < window.Height - 2; ++y) {
        for (int x = 2; x < window.Width - 2; ++x) {
            ASSERT_EQ(window.At(x, y), kBlack) << x << "," << y;
        }
    }
}

// Shapes cut off whole by a shrinking surface leave no record behind: if they
// did, the records would pile up until every flip repainted everything.
TEST_P(WindowSystemTest, ShapesCutOffByAShrinkAreForgotten) {
    platform::Surface& first = NewSurface();
    platform::Surface& second = NewSurface();
    const auto layOut = [&](int width, int height) {
        for (platform::Surface* s : {&first, &second}) {
            s->SetBounds({0, 0, width, height});
        }
    };
    layOut(window_->ClientWidth(), window_->ClientHeight());
    testsupport::RepaintStatistics flip;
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
            flip = testsupport::LastRepaint(*window_);
        }
    });
    EXPECT_EQ(flip.Rectangles, 1);
    EXPECT_LE(flip.Pixels, 8 * 8);
}

// The Wayland backend draws its outlines itself; they are X's thin arcs of
// the same boxes but for a few pixels where the two round differently (16
// of some 1900 when this was written).
TEST(CircleShape, IsCloseToXsThinArcOfTheSameBox) {
    const auto draw = [](Backend backend) {
        testsupport::SharedServer(backend).BecomeClient();
        const auto window = testsupport::OpenWindow(kTestWindow);
        const auto surface = window->CreateSurface(kTestSurface);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 6; ++column) {
                const float r = 2.0F + 4.7F * static_cast<float>(6 * row + column);
                surface->DrawCircle(60.0F + 70.0F * static_cast<float>(column),
                                    100.0F + 200.0F * static_cast<float>(row), r, kWhite);
            }
        }
        return testsupport::Capture(*surface);
    };
    const Image x = draw(Backend::X11);
    const Image wayland = draw(Backend::Wayland);
    ASSERT_EQ(x.Pixels.size(), wayland.Pixels.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < x.Pixels.size(); ++i) {
        differ += x.Pixels[i] != wayland.Pixels[i] ? 1U : 0U;
    }
    const std::size_t ink = Count(x, kWhite);
    EXPECT_GT(ink, 1000U);
    EXPECT_LE(differ, ink / 20) << differ << " of " << ink << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowSystemTest, testing::ValuesIn(testsupport::kBackends),
                         [](const testing::TestParamInfo<Backend>& p) {
                             return testsupport::Name(p.param);
                         });

}  // namespace
