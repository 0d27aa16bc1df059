// A surface whose window system has no room for the image of a new size:
// the image and the size the layer records stay as they were, drawing goes
// on within them, and the next resize tries again.
#include "platform/layered_surface.h"

#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/inspection.h"

namespace {

using platform::Circle;
using platform::Rgb;

// An image that keeps only what it is asked, with room for kRoom pixels.
struct LimitedImage {
    static constexpr long kRoom = 100L * 100L;

    explicit LimitedImage(Rgb /*background*/) {}
    bool Resize(platform::Size /*from*/, platform::Size to) {
        if (static_cast<long>(to.W) * to.H > kRoom) {
            return false;
        }
        Width = to.W;
        Height = to.H;
        return true;
    }
    void Draw(const Circle& circle, Rgb) { Drawn.push_back(circle); }

    int Width = 0, Height = 0;
    std::vector<Circle> Drawn;
};

TEST(ImageSurfaceTest, KeepsItsImageWhenThereIsNoRoomForALargerOne) {
    platform::LayerStack<LimitedImage> stack({0, 0, 400, 300});
    platform::ImageSurface<LimitedImage> surface(stack, {.Bounds = {0, 0, 84, 64},
                                                         .Background = platform::kBlack,
                                                         .Border = platform::BorderStyle::Sunken,
                                                         .Visible = true});
    const auto& layer = testsupport::Inspection::LayerOf(surface);
    ASSERT_EQ(layer.Picture.Width, 80);

    surface.SetBounds({0, 0, 304, 204});
    EXPECT_EQ(surface.InnerWidth(), 300);
    EXPECT_EQ(surface.InnerHeight(), 200);
    EXPECT_EQ(layer.Picture.Width, 80);
    EXPECT_EQ(layer.Picture.Height, 60);
    EXPECT_EQ(layer.ImageSize.W, 80);
    EXPECT_EQ(layer.ImageSize.H, 60);
    // Only what falls on the image is drawn.
    surface.DrawCircle(40, 30, 10, platform::kWhite);
    surface.DrawCircle(250, 150, 10, platform::kWhite);
    EXPECT_EQ(layer.Picture.Drawn.size(), std::size_t{1});

    surface.SetBounds({0, 0, 94, 94});
    EXPECT_EQ(layer.Picture.Width, 90);
    EXPECT_EQ(layer.ImageSize.W, 90);
    EXPECT_EQ(layer.ImageSize.H, 90);
}

}  // namespace
