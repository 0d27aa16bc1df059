// The composition of a window from its layers, painted into memory: what
// each change damages, and what a repaint puts where.
#include "platform/layers.h"

#include <initializer_list>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/inspection.h"

namespace {

using platform::BorderStyle;
using platform::Circle;
using platform::Rect;
using platform::Rgb;

constexpr Rgb kUnpainted{1, 2, 3};

// Each pixel of a layer's image tells where in the image it is.
Rgb ImagePixel(int x, int y) {
    return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 99};
}

// An image that holds only its size: its pixels are ImagePixels.
struct NumberedImage {
    explicit NumberedImage(Rgb /*background*/) {}
    bool Resize(platform::Size /*from*/, platform::Size to) {
        Size = to;
        return true;
    }
    void Draw(const Circle&, Rgb) {}

    platform::Size Size;
};
using Layer = platform::ImageLayer<NumberedImage>;

// A window of pixels in memory, and a log of what was painted.
class MemoryPainter final : public platform::Painter<NumberedImage> {
  public:
    MemoryPainter(int width, int height)
        : width_(width),
          pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kUnpainted) {}

    void Fill(const Rect& to, Rgb colour) override {
        EXPECT_FALSE(to.Empty());
        ++fills_;
        Paint(to, [&](int, int) { return colour; });
    }
    void Copy(const NumberedImage& from, int fromX, int fromY, const Rect& to) override {
        EXPECT_FALSE(to.Empty());
        EXPECT_TRUE((Rect{0, 0, from.Size.W, from.Size.H}.Contains({fromX, fromY, to.W, to.H})))
            << "copied from beyond the image";
        ++copies_;
        Paint(to, [&](int x, int y) { return ImagePixel(fromX + x - to.X, fromY + y - to.Y); });
    }

    Rgb At(int x, int y) const { return pixels_[Index(x, y)]; }
    int Fills() const { return fills_; }
    int Copies() const { return copies_; }
    void ForgetCalls() { fills_ = copies_ = 0; }

  private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }
    template <class Colour>
    void Paint(const Rect& to, Colour colour) {
        for (int y = to.Y; y < to.Bottom(); ++y) {
            for (int x = to.X; x < to.Right(); ++x) {
                pixels_[Index(x, y)] = colour(x, y);
            }
        }
    }

    int width_;
    std::vector<Rgb> pixels_;
    int fills_ = 0, copies_ = 0;
};

class LayerStackTest : public testing::Test {
  protected:
    static constexpr int kWidth = 200, kHeight = 100;

    ~LayerStackTest() override {
        for (const auto& layer : layers_) {
            stack_.Detach(*layer);
        }
    }

    // A layer as a window system makes one: an image of the wanted size.
    Layer& Add(Rect bounds, BorderStyle border = BorderStyle::Sunken, bool visible = true,
               Rgb background = platform::kBlack) {
        layers_.push_back(std::make_unique<Layer>(platform::Layer{
            .Bounds = bounds, .Background = background, .Border = border, .Visible = visible}));
        Layer& layer = *layers_.back();
        layer.Picture.Resize(layer.ImageSize, layer.WantedImageSize());
        layer.ImageResized(layer.WantedImageSize());
        stack_.Attach(layer);
        return layer;
    }

    // Repaints what is damaged; with nothing damaged, nothing is painted and
    // the figures are zero.
    testsupport::RepaintStatistics Repaint() {
        const testsupport::RepaintStatistics waiting = testsupport::Inspection::Waiting(stack_);
        painter_.ForgetCalls();
        stack_.Repaint(painter_);
        return waiting;
    }

    struct Pixel {
        int x, y;
        Rgb expected;
    };
    // Repaints the whole window and looks at some of its pixels.
    void ExpectWholeRepaintShows(std::initializer_list<Pixel> pixels) {
        stack_.Damage(stack_.Client());
        Repaint();
        for (const Pixel& p : pixels) {
            EXPECT_EQ(painter_.At(p.x, p.y), p.expected) << p.x << "," << p.y;
        }
    }

    platform::LayerStack<NumberedImage> stack_{Rect{0, 0, kWidth, kHeight}};
    MemoryPainter painter_{kWidth, kHeight};
    std::vector<std::unique_ptr<Layer>> layers_;
};

TEST_F(LayerStackTest, ComposesTheBorderTheImageAndTheFormAround) {
    Add({10, 10, 50, 40});
    ExpectWholeRepaintShows({
        {5, 5, platform::kFormBackground},
        {60, 30, platform::kFormBackground},
        {10, 10, platform::kBorderOuterDark},
        {30, 10, platform::kBorderOuterDark},
        {10, 30, platform::kBorderOuterDark},
        {11, 11, platform::kBorderInnerDark},
        {59, 10, platform::kBorderOuterLight},  // the light sides own the corners
        {10, 49, platform::kBorderOuterLight},
        {59, 49, platform::kBorderOuterLight},
        {58, 11, platform::kBorderInnerLight},
        {11, 48, platform::kBorderInnerLight},
        {58, 30, platform::kBorderInnerLight},
        {12, 12, ImagePixel(0, 0)},
        {57, 47, ImagePixel(45, 35)},
    });
}

// A surface larger than its image (as beyond kMaxImageSide) shows its
// background there.
TEST_F(LayerStackTest, BeyondTheImageLiesTheBackground) {
    const Rgb background{0, 0, 200};
    Layer& layer = Add({0, 0, 50, 40}, BorderStyle::None, true, background);
    layer.Picture.Resize(layer.ImageSize, {30, 20});
    layer.ImageResized({30, 20});
    ExpectWholeRepaintShows({
        {29, 19, ImagePixel(29, 19)},
        {30, 5, background},
        {49, 39, background},
        {5, 20, background},
        {40, 30, background},
        {50, 5, platform::kFormBackground},
    });
}

// The usual repaint of a frame: one copy from the front image, nothing from
// the layers below it, no fill.
TEST_F(LayerStackTest, WhatTheFrontCoversIsOneCopy) {
    Add({0, 0, kWidth, kHeight});
    Add({0, 0, kWidth, kHeight});
    Repaint();
    stack_.Damage({20, 20, 10, 10});
    const auto repaint = Repaint();
    EXPECT_EQ(painter_.Copies(), 1);
    EXPECT_EQ(painter_.Fills(), 0);
    EXPECT_EQ(repaint.Rectangles, 1);
    EXPECT_EQ(repaint.Pixels, 100);
}

// The same, for a front layer with a border away from the window's corner:
// the copy comes from the matching place in its image.
TEST_F(LayerStackTest, WithinTheFrontImageTheCopyTakesTheMatchingPixels) {
    Add({0, 0, kWidth, kHeight});
    Add({30, 20, 120, 60});  // its image starts at (32, 22)
    Repaint();
    stack_.Damage({40, 30, 10, 10});
    Repaint();
    EXPECT_EQ(painter_.Copies(), 1);
    EXPECT_EQ(painter_.Fills(), 0);
    EXPECT_EQ(painter_.At(40, 30), ImagePixel(8, 8));
    EXPECT_EQ(painter_.At(49, 39), ImagePixel(17, 17));
}

// A layer that covers the damage whole hides those below it, not those
// above that cover part of it.
TEST_F(LayerStackTest, LayersAboveTheOneThatCoversShowOverIt) {
    Add({0, 0, kWidth, kHeight}, BorderStyle::None);
    Add({50, 0, 100, kHeight}, BorderStyle::None);
    Repaint();
    stack_.Damage({40, 10, 20, 10});
    Repaint();
    EXPECT_EQ(painter_.At(45, 15), ImagePixel(45, 15));
    EXPECT_EQ(painter_.At(55, 15), ImagePixel(5, 15));
}

TEST_F(LayerStackTest, HiddenLayersAreNotShown) {
    Add({0, 0, 100, 100}, BorderStyle::None, true, platform::kBlack);
    Layer& front = Add({0, 0, 100, 100}, BorderStyle::None, false, platform::kWhite);
    Repaint();
    EXPECT_EQ(painter_.At(50, 50), ImagePixel(50, 50));
    const Rect shape = front.OnWindow({40, 40, 4});
    EXPECT_EQ(shape, (Rect{40, 40, 5, 5}));
    stack_.Drawn(front, {40, 40, 4}, platform::kBlack);
    EXPECT_EQ(Repaint().Rectangles, 0) << "drawing on a hidden layer shows nowhere";
    stack_.Show(front, true);
    EXPECT_EQ(Repaint().Pixels, 100 * 100);
}

// What a flip of two layers (raising the lower) damages.
TEST_F(LayerStackTest, AFlipDamagesOnlyWhereTheLayersCanDiffer) {
    const Rect full{0, 0, 100, 60};
    const auto circles = [](int count) {
        std::vector<Circle> shapes;
        for (int i = 0; i < count; ++i) {
            shapes.push_back({2 * i, 0, 1});
        }
        return shapes;
    };
    struct Case {
        const char* name;
        Rect lowerBounds, upperBounds;
        bool lowerVisible;
        Rgb upperBackground;
        std::vector<Circle> lowerInk, upperInk;
        int rectangles;
        int pixels;
    };
    const Case cases[] = {
        {"no ink", full, full, true, platform::kBlack, {}, {}, 0, 0},
        {"ink on both",
         full,
         full,
         true,
         platform::kBlack,
         {{10, 10, 4}},
         {{50, 20, 6}},
         2,
         5 * 5 + 7 * 7},
        {"ink cut by the inner edge",
         full,
         full,
         true,
         platform::kBlack,
         {{94, 54, 6}},
         {},
         1,
         2 * 2},
        {"raised while hidden", full, full, false, platform::kBlack, {{10, 10, 4}}, {}, 0, 0},
        {"laid out apart", full, {50, 0, 100, 60}, true, platform::kBlack, {}, {}, 1, 50 * 60},
        {"other background", full, full, true, platform::kWhite, {}, {}, 1, 100 * 60},
        {"too much ink to know", full, full, true, platform::kBlack, circles(33), {}, 1, 100 * 60},
        {"too much ink above to know",
         full,
         full,
         true,
         platform::kBlack,
         {},
         circles(33),
         1,
         100 * 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& layer : layers_) {
            stack_.Detach(*layer);
        }
        layers_.clear();
        Layer& lower = Add(c.lowerBounds, BorderStyle::Sunken, c.lowerVisible);
        Layer& upper = Add(c.upperBounds, BorderStyle::Sunken, true, c.upperBackground);
        for (const Circle& shape : c.lowerInk) {
            lower.Ink.Remember(shape, false);
        }
        for (const Circle& shape : c.upperInk) {
            upper.Ink.Remember(shape, false);
        }
        Repaint();
        stack_.Raise(lower);
        const auto flip = Repaint();
        EXPECT_EQ(flip.Rectangles, c.rectangles);
        EXPECT_EQ(flip.Pixels, c.pixels);
        stack_.Raise(lower);
        EXPECT_EQ(Repaint().Rectangles, 0) << "raising the top layer changes nothing";
    }
}

// Drawing shows where no layer above covers the shape whole.
TEST_F(LayerStackTest, DrawingDamagesWhatIsSeen) {
    Layer& lower = Add({0, 0, 100, 60});
    Layer& upper = Add({0, 0, 60, 60});
    Repaint();
    struct Case {
        Layer* layer;
        Circle shape;
        Rgb colour;
        std::int64_t pixels;
    };
    const Case cases[] = {
        {&upper, {10, 10, 4}, platform::kWhite, 25},
        {&upper, {10, 10, 4}, platform::kBlack, 25},  // erasing shows too
        {&lower, {10, 10, 4}, platform::kWhite, 0},   // covered
        {&lower, {55, 10, 4}, platform::kWhite, 25},  // partly covered
        {&lower, {80, 10, 4}, platform::kWhite, 25},
    };
    for (const Case& c : cases) {
        stack_.Drawn(*c.layer, c.shape, c.colour);
        EXPECT_EQ(Repaint().Pixels, c.pixels) << c.shape.Left << "," << c.shape.Top;
    }
    EXPECT_EQ(lower.Ink.Shapes().size(), 3U);
    EXPECT_TRUE(upper.Ink.Shapes().empty()) << "erased in the background colour";
}

TEST_F(LayerStackTest, MovingAndResizingDamageBeforeAndAfter) {
    Layer& layer = Add({0, 0, 50, 50}, BorderStyle::None);
    Repaint();
    EXPECT_FALSE(stack_.Move(layer, {0, 0, 50, 50}));
    EXPECT_TRUE(stack_.Move(layer, {100, 0, 50, 50}));
    const auto moved = Repaint();
    EXPECT_EQ(moved.Rectangles, 2);
    EXPECT_EQ(moved.Pixels, 2 * 50 * 50);
    EXPECT_TRUE(stack_.Move(layer, {100, 0, -5, -5}));
    EXPECT_EQ(layer.Bounds, (Rect{100, 0, 0, 0}));

    EXPECT_FALSE(stack_.Resize({kWidth, kHeight}));
    EXPECT_TRUE(stack_.Resize({150, 80}));
    EXPECT_EQ(Repaint().Pixels, 150 * 80);
}

}  // namespace
