// The composition of a window from its stacked drawing surfaces, for every
// window system: each surface is a Layer record with the window system's
// image behind it, the LayerStack keeps their order and the damage they
// cause, and repaints the damage through a Painter that the window system
// supplies for its kind of image.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <span>
#include <utility>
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
    Size ImageSize{};
    InkRecords Ink{};

    int BorderWidth() const { return Border == BorderStyle::Sunken ? kBorderPixels : 0; }
    int InnerWidth() const { return std::max(0, Bounds.W - 2 * BorderWidth()); }
    int InnerHeight() const { return std::max(0, Bounds.H - 2 * BorderWidth()); }
    Rect Inner() const {
        return {Bounds.X + BorderWidth(), Bounds.Y + BorderWidth(), InnerWidth(), InnerHeight()};
    }
    // The part of the inner area that has an image behind it.
    Rect Imaged() const { return {Inner().X, Inner().Y, ImageSize.W, ImageSize.H}; }
    bool HasImage() const { return ImageSize.W > 0 && ImageSize.H > 0; }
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

// The image behind a surface, as a window system supplies it. It is made
// with the layer's background, after the window system's own arguments, and
// is all of that colour until drawn on; it starts without a size:
//   bool Resize(Size from, Size to);
//     from the size the layer records to a new one, with the content kept
//     at the same coordinates and any new part in the background; a side of
//     0 leaves no image at all. False when the window system has no room
//     for an image of that size: the image stays as it was, and so does the
//     size the layer records, so the composition shows background beyond
//     it; the next resize tries again;
//   void Draw(const Circle& circle, Rgb colour);
//     a 1-pixel outline in the circle's square, at least partly on the image.
template <class Image>
concept LayerImage = requires(Image image, Size size, const Circle& circle, Rgb colour) {
    { image.Resize(size, size) } -> std::same_as<bool>;
    image.Draw(circle, colour);
};

// A layer with a window system's image behind it.
template <LayerImage Image>
struct ImageLayer : Layer {
    template <class... Args>
    explicit ImageLayer(Layer settings, Args&&... args)
        : Layer(std::move(settings)), Picture(std::forward<Args>(args)..., Background) {}

    Image Picture;
};

// What a window system does for the composition: fill a rectangle of the
// window with a colour, and copy part of an image onto the window. Neither
// is asked for an empty rectangle.
class Filler {
  public:
    virtual void Fill(const Rect& to, Rgb colour) = 0;

  protected:
    ~Filler() = default;
};
template <LayerImage Image>
class Painter : public Filler {
  public:
    virtual void Copy(const Image& from, int fromX, int fromY, const Rect& to) = 0;

  protected:
    ~Painter() = default;
};

// One layer's border, and the background beyond its image, in rectangle r
// of the window; the part of r to copy from its image.
Rect PaintAroundImage(Filler& painter, const Layer& layer, const Rect& r);

// What of a window must be repainted from its layers, and the changes to a
// layer that damage it wherever the layer lies in the stack.
class LayerDamage {
  public:
    explicit LayerDamage(Rect client) : client_(client) {}
    LayerDamage(const LayerDamage&) = delete;
    LayerDamage& operator=(const LayerDamage&) = delete;

    // New outer bounds (negative sizes count as 0); false when they are the
    // same. The caller then resizes the image.
    bool Move(Layer& layer, Rect bounds);
    void Show(Layer& layer, bool visible);
    void Damage(const Rect& r);

    // A new client size; false when it is the same. All of the client is
    // damaged then: damage taken while the old size held was clipped to it,
    // so what the window gained may have been reported and cut away.
    bool Resize(Size size);
    const Rect& Client() const { return client_; }
    // Whether something waits for the next repaint.
    bool Damaged() const { return !damage_.Empty(); }

  protected:
    ~LayerDamage() = default;

    // Where two overlapping layers can show something different.
    void DamageDifference(const Layer& a, const Layer& b);
    // The damage a repaint paints, and forgetting it once painted.
    std::span<const Rect> DamagedRects() const { return damage_.Rects(); }
    void ForgetDamage() { damage_.Clear(); }

  private:
    friend struct testsupport::Inspection;

    Rect client_;
    DamageList damage_;
};

// The surfaces of one window, bottom to top, and what of the window must be
// repainted from them. Layers are attached by whoever owns them and must be
// detached before they go.
template <LayerImage Image>
class LayerStack final : public LayerDamage {
  public:
    explicit LayerStack(Rect client) : LayerDamage(client) { layers_.reserve(4); }
    ~LayerStack() = default;
    LayerStack(const LayerStack&) = delete;
    LayerStack& operator=(const LayerStack&) = delete;

    // On top of the others; what it covers is damaged when it is visible.
    void Attach(ImageLayer<Image>& layer) {
        layers_.push_back(&layer);
        if (layer.Visible) {
            Damage(layer.Bounds);
        }
    }
    void Detach(ImageLayer<Image>& layer) {
        std::erase(layers_, &layer);
        if (layer.Visible) {
            Damage(layer.Bounds);
        }
    }
    // To the top. Damages only where the layer and those it passes can show
    // something different.
    void Raise(ImageLayer<Image>& layer);
    // A shape drawn on the layer's image in this colour.
    void Drawn(ImageLayer<Image>& layer, const Circle& shape, Rgb colour) {
        layer.Ink.Remember(shape, colour == layer.Background);
        DamageIfSeen(layer, layer.OnWindow(shape));
    }
    bool Empty() const { return layers_.empty(); }

    // Paints the damage and forgets it. The painter damages nothing.
    void Repaint(Painter<Image>& painter) {
        for (const Rect& r : DamagedRects()) {
            Compose(painter, r);
        }
        ForgetDamage();
    }

  private:
    void DamageIfSeen(const Layer& layer, const Rect& r);
    void Compose(Painter<Image>& painter, const Rect& r) const;

    std::vector<ImageLayer<Image>*> layers_;  // bottom to top
};

template <LayerImage Image>
void LayerStack<Image>::Raise(ImageLayer<Image>& layer) {
    const auto at = std::find(layers_.begin(), layers_.end(), &layer);
    if (at == layers_.end() || at + 1 == layers_.end()) {
        return;
    }
    if (layer.Visible) {
        for (auto above = at + 1; above != layers_.end(); ++above) {
            if ((*above)->Visible) {
                DamageDifference(layer, **above);
            }
        }
    }
    std::rotate(at, at + 1, layers_.end());
}

template <LayerImage Image>
void LayerStack<Image>::DamageIfSeen(const Layer& layer, const Rect& r) {
    if (!layer.Visible || r.Empty()) {
        return;
    }
    const auto at = std::find(layers_.begin(), layers_.end(), &layer);
    for (auto above = at == layers_.end() ? at : at + 1; above != layers_.end(); ++above) {
        if ((*above)->Visible && (*above)->Bounds.Contains(r)) {
            return;  // hidden behind a layer above
        }
    }
    Damage(r);
}

// Paints one rectangle of the window from the layers, bottom to top,
// starting at the highest layer that covers it whole: in the usual case a
// single copy from the front layer's image.
template <LayerImage Image>
void LayerStack<Image>::Compose(Painter<Image>& painter, const Rect& r) const {
    std::size_t first = layers_.size();
    while (first > 0) {
        const Layer& layer = *layers_[first - 1];
        if (layer.Visible && layer.Bounds.Contains(r)) {
            break;
        }
        --first;
    }
    if (first == 0) {
        if (!r.Empty()) {
            painter.Fill(r, kFormBackground);
        }
    } else {
        --first;
    }
    for (std::size_t k = first; k < layers_.size(); ++k) {
        const ImageLayer<Image>& layer = *layers_[k];
        if (!layer.Visible) {
            continue;
        }
        const Rect copied = PaintAroundImage(painter, layer, r);
        if (!copied.Empty()) {
            const Rect inner = layer.Inner();
            painter.Copy(layer.Picture, copied.X - inner.X, copied.Y - inner.Y, copied);
        }
    }
}

}  // namespace platform
