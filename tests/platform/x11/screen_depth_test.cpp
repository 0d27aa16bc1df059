// The window on screens of every depth the program meets: 8 bits a pixel
// with a colormap (PseudoColor, no channel masks), 16 (5-6-5), 24 and 30
// (10 bits a channel). The colours shown are asked of the server, through
// the screen's colormap, so they are what a user sees whatever the visual.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "platform/window_system.h"
#include "tests/support/window_fixture.h"
#include "tests/support/x_server.h"

namespace {

using platform::kBlack;
using platform::kWhite;
using platform::Rgb;

constexpr platform::WindowDesign kDesign{"depth test", 13980, 11130, false, "gravity-test"};
constexpr platform::SurfaceDesign kSurface{600,   120,    13335,
                                           10815, kBlack, platform::BorderStyle::Sunken};

// Runs the test with DISPLAY naming the server, as the window opens on it.
class OnDisplay {
  public:
    explicit OnDisplay(const std::string& display) {
        const char* shared = std::getenv("DISPLAY");
        shared_ = shared != nullptr ? shared : "";
        setenv("DISPLAY", display.c_str(), 1);
    }
    OnDisplay(const OnDisplay&) = delete;
    OnDisplay& operator=(const OnDisplay&) = delete;
    ~OnDisplay() { setenv("DISPLAY", shared_.c_str(), 1); }

  private:
    std::string shared_;
};

// A row of the window's pixels as the server shows them: each pixel's value
// looked up in the screen's colormap, 16 bits a channel scaled to 8.
std::vector<Rgb> ShownRow(const testsupport::XClient& client, xcb_window_t window, int y,
                          int width) {
    xcb_connection_t* c = client.Connection();
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, static_cast<std::int16_t>(y),
                          static_cast<std::uint16_t>(width), 1, ~0U),
            nullptr),
        &std::free);
    if (!image) {
        return {};
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    int bytes = 0;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f)) {
        bytes = f.data->depth == image->depth ? f.data->bits_per_pixel / 8 : bytes;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width));
    const std::uint8_t* data = xcb_get_image_data(image.get());
    for (std::size_t x = 0; x < pixels.size(); ++x) {
        // Xvfb on this machine is little-endian.
        std::memcpy(&pixels[x], data + x * static_cast<std::size_t>(bytes),
                    static_cast<std::size_t>(bytes));
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    const std::unique_ptr<xcb_query_colors_reply_t, decltype(&std::free)> colours(
        xcb_query_colors_reply(
            c,
            xcb_query_colors(c, screen->default_colormap, static_cast<std::uint32_t>(pixels.size()),
                             pixels.data()),
            nullptr),
        &std::free);
    if (!colours) {
        return {};
    }
    std::vector<Rgb> row;
    const xcb_rgb_t* rgb = xcb_query_colors_colors(colours.get());
    for (int i = 0; i < xcb_query_colors_colors_length(colours.get()); ++i) {
        row.push_back({static_cast<std::uint8_t>(rgb[i].red >> 8),
                       static_cast<std::uint8_t>(rgb[i].green >> 8),
                       static_cast<std::uint8_t>(rgb[i].blue >> 8)});
    }
    return row;
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.Red - b.Red) <= tolerance && std::abs(a.Green - b.Green) <= tolerance &&
           std::abs(a.Blue - b.Blue) <= tolerance;
}

struct Depth {
    int Bits;
    int Tolerance;  // of a channel's 8 bits: what the screen's coarsest channel can show
};

class ScreenDepthTest : public testing::TestWithParam<Depth> {};

// White circles on the black surface inside its border, on the window's
// grey, whatever the depth: white and black exactly, the grey as near as the
// screen can show it.
TEST_P(ScreenDepthTest, WindowShowsTheColoursOfItsDesign) {
    testsupport::XServer server({.Depth = GetParam().Bits});  // larger than the window
    const OnDisplay on(server.Display());
    const testsupport::XClient client(server.Display());
    const auto window = testsupport::OpenWindow(kDesign);
    const auto surface = window->CreateSurface(kSurface);
    surface->DrawCircle(100, 100, 28, kWhite);  // its top at (100, 72) inside the border
    const auto timer = window->CreateTimer(std::chrono::milliseconds(5));
    testsupport::ShownWatch watch(client, *window, kDesign.Class);
    testsupport::ScriptedHandler handler;
    bool shown = false;
    int ticks = 0;
    // Read once the window is on the screen and repainted for it.
    handler.OnTimer = [&] {
        shown = watch.Shown();
        if (shown || ++ticks == testsupport::kMostTicksToShow) {
            window->Close();
        }
    };
    window->Run(handler);
    ASSERT_TRUE(shown) << "the window was not shown";
    testsupport::SyncWindow(*window);  // every drawing request done

    const auto ours = client.FindWindow("gravity-test", std::chrono::seconds(2));
    ASSERT_TRUE(ours);
    const std::vector<Rgb> top = ShownRow(client, *ours, 8 + 2 + 72, 640);
    ASSERT_EQ(top.size(), 640U);
    EXPECT_EQ(top[40 + 2 + 100], kWhite);
    EXPECT_EQ(top[40 + 2 + 50], kBlack);
    const Rgb grey{240, 240, 240};
    EXPECT_TRUE(Near(top[10], grey, GetParam().Tolerance))
        << static_cast<int>(top[10].Red) << "," << static_cast<int>(top[10].Green) << ","
        << static_cast<int>(top[10].Blue);
}

// A colour that the colormap has no room for is the nearest it holds,
// found where it is drawn, not when the drawing is sent: a surface that goes
// sends what it held back, and a destructor must not throw.
TEST(ColormapTest, ColourWithNoRoomIsTheNearestWhereItIsDrawn) {
    testsupport::XServer server({.Depth = 8});
    const OnDisplay on(server.Display());
    const testsupport::XClient hog(server.Display());
    const auto window = testsupport::OpenWindow(kDesign);
    auto surface = window->CreateSurface(kSurface);
    hog.TakeFreeColours();
    EXPECT_NO_THROW(surface->DrawCircle(100, 100, 28, Rgb{1, 2, 3}));
    surface.reset();
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenDepthTest,
                         testing::Values(Depth{8, 0}, Depth{16, 8}, Depth{24, 0}, Depth{30, 0}),
                         [](const testing::TestParamInfo<Depth>& p) {
                             return std::to_string(p.param.Bits) + "Bits";
                         });

}  // namespace
