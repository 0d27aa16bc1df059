// The composition of a window from its stacked drawing surfaces, for every
// window system: each surface is a Layer record, the LayerStack keeps their
// order and the damage they cause, and repaints the damage through a Painter
// that the window system supplies.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/damage.h"
#include "platform/geometry.h"
#include "platform/window_system.h"

namespace testsupport {
struct Inspection;
}

namespace platform {

inline constexpr int kBorderPixels = 2;  // width of the sunken border
// Pixels; a surface larger than this shows background beyond its image. One
// limit for every window system, so that a surface shows alike on each; it
// bounds the memory of an image (256 MiB at 32 bits a pixel).
inline constexpr int kMaxImageSide = 8192;

// Colours of the window behind the surfaces and of the sunken border.
inline constexpr Rgb kFormBackground{240, 240, 240};
inline constexpr Rgb kBorderOuterDark{160, 160, 160};
inline constexpr Rgb kBorderInnerDark{105, 105, 105};
inline constexpr Rgb kBorderOuterLight{255, 255, 255};
inline constexpr Rgb kBorderInnerLight{227, 227, 227};

// A surface as the composition sees it: where it is, how it looks, how much
// of it has an image behind it, and where it has been drawn on.
struct Layer {
    Rect Bounds;  // outer, border included, in window coordinates
    Rgb Background;
    BorderStyle Border;
    bool Visible;
    int ImageWidth = 0, ImageHeight = 0;
    InkRecords Ink{};

    int BorderWidth() const { return Border == BorderStyle::Sunken ? kBorderPixels : 0; }
    int InnerWidth() const { return std::max(0, Bounds.W - 2 * BorderWidth()); }
    int InnerHeight() const { return std::max(0, Bounds.H - 2 * BorderWidth()); }
    Rect Inner() const {
        return {Bounds.X + BorderWidth(), Bounds.Y + BorderWidth(), InnerWidth(), InnerHeight()};
    }
    // The part of the inner area that has an image behind it.
    Rect Imaged() const { return {Inner().X, Inner().Y, ImageWidth, ImageHeight}; }
    bool HasImage() const { return ImageWidth > 0 && ImageHeight > 0; }
    // The size the image follows: the inner size, up to kMaxImageSide a side.
    Size WantedImageSize() const {
        return {std::min(InnerWidth(), kMaxImageSide), std::min(InnerHeight(), kMaxImageSide)};
    }
    // After the window system has made the image this size, keeping its
    // content at the same inner coordinates.
    void ImageResized(Size size);
    // A shape's pixels on the window, within the inner area.
    Rect OnWindow(const Circle& c) const;
};

// What a window system does for the composition: fill a rectangle of the
// window with a colour, and copy part of a layer's image onto the window.
// Neither is asked for an empty rectangle.
class Painter {
  public:
    virtual void Fill(const Rect& to, Rgb colour) = 0;
    virtual void Copy(const Layer& from, int fromX, int fromY, const Rect& to) = 0;

  protected:
    ~Painter() = default;
};

// The surfaces of one window, bottom to top, and what of the window must be
// repainted from them. Layers are attached by whoever owns them and must be
// detached before they go.
class LayerStack {
  public:
    explicit LayerStack(Rect client);
    LayerStack(const LayerStack&) = delete;
    LayerStack& operator=(const LayerStack&) = delete;

    // On top of the others; what it covers is damaged when it is visible.
    void Attach(Layer& layer);
    void Detach(Layer& layer);
    // To the top. Damages only where the layer and those it passes can show
    // something different.
    void Raise(Layer& layer);
    // New outer bounds (negative sizes count as 0); false when they are the
    // same. The caller then resizes the image.
    bool Move(Layer& layer, Rect bounds);
    void Show(Layer& layer, bool visible);
    // A shape drawn on the layer's image in this colour.
    void Drawn(Layer& layer, const Circle& shape, Rgb colour);
    void Damage(const Rect& r);

    // A new client size; false when it is the same. The server exposed what
    // the window gained while the old size still held, and those rectangles
    // were clipped away: so all of it is damaged.
    bool Resize(Size size);
    const Rect& Client() const { return client_; }
    bool Empty() const { return layers_.empty(); }
    // Whether something waits for the next repaint.
    bool Damaged() const { return !damage_.Empty(); }

    // Paints the damage and forgets it.
    void Repaint(Painter& painter);

  private:
    friend struct testsupport::Inspection;

    void DamageIfSeen(const Layer& layer, const Rect& r);
    void DamageDifference(const Layer& a, const Layer& b);
    void Compose(Painter& painter, const Rect& r) const;

    Rect client_;
    std::vector<Layer*> layers_;  // bottom to top
    DamageList damage_;
    DamageList painted_;  // by the last repaint that painted something, for tests to look at
};

}  // namespace platform
