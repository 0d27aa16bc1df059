// The layer stack: damage from changes to the surfaces, and composing the
// window from them.
#include "platform/layers.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

void FillIfAny(Filler& painter, const Rect& r, Rgb colour) {
    if (!r.Empty()) {
        painter.Fill(r, colour);
    }
}

}  // namespace

Rect PaintAroundImage(Filler& painter, const Layer& layer, const Rect& r) {
    // What every frame repaints: a rectangle within the image, which is all
    // of the layer that shows there, so the border and background need no
    // working through.
    const Rect image = layer.Imaged();
    if (image.Contains(r)) {
        return r;
    }
    const Rect b = layer.Bounds;
    if (b.Intersect(r).Empty()) {
        return {};
    }
    if (layer.Border == BorderStyle::Sunken) {
        // Two rings, each darker at the top and left, lighter at the bottom
        // and right; the light sides own the corners they share.
        const std::pair<Rect, Rgb> pieces[] = {
            {{b.X, b.Y, b.W - 1, 1}, kBorderOuterDark},
            {{b.X, b.Y, 1, b.H - 1}, kBorderOuterDark},
            {{b.X + 1, b.Y + 1, b.W - 3, 1}, kBorderInnerDark},
            {{b.X + 1, b.Y + 1, 1, b.H - 3}, kBorderInnerDark},
            {{b.X, b.Bottom() - 1, b.W, 1}, kBorderOuterLight},
            {{b.Right() - 1, b.Y, 1, b.H}, kBorderOuterLight},
            {{b.X + 1, b.Bottom() - 2, b.W - 2, 1}, kBorderInnerLight},
            {{b.Right() - 2, b.Y + 1, 1, b.H - 2}, kBorderInnerLight},
        };
        for (const auto& [piece, colour] : pieces) {
            FillIfAny(painter, piece.Intersect(r).Intersect(b), colour);
        }
    }
    const Rect inner = layer.Inner().Intersect(r);
    if (inner.Empty()) {
        return {};
    }
    // Beyond the image (a surface larger than kMaxImageSide) lies background:
    // the strips to the right of it and below it.
    const Rect imaged = image.Intersect(inner);
    FillIfAny(painter,
              Rect{image.Right(), inner.Y, inner.Right() - image.Right(), inner.H}.Intersect(inner),
              layer.Background);
    FillIfAny(painter,
              Rect{inner.X, image.Bottom(), std::min(inner.Right(), image.Right()) - inner.X,
                   inner.Bottom() - image.Bottom()}
                  .Intersect(inner),
              layer.Background);
    return imaged;
}

void Layer::ImageResized(Size size) {
    if (!HasImage()) {
        Ink.Clear();
    }
    ImageSize = size;
    Ink.KeepWithin(size);
}

Rect Layer::OnWindow(const Circle& c) const {
    const Rect inner = Inner();
    const Rect box = c.Bounds();
    return Rect{inner.X + box.X, inner.Y + box.Y, box.W, box.H}.Intersect(inner);
}

bool LayerDamage::Move(Layer& layer, Rect bounds) {
    bounds.W = std::max(0, bounds.W);
    bounds.H = std::max(0, bounds.H);
    if (bounds == layer.Bounds) {
        return false;
    }
    if (layer.Visible) {
        Damage(layer.Bounds);
        Damage(bounds);
    }
    layer.Bounds = bounds;
    return true;
}

void LayerDamage::Show(Layer& layer, bool visible) {
    if (visible == layer.Visible) {
        return;
    }
    layer.Visible = visible;
    Damage(layer.Bounds);
}

void LayerDamage::Damage(const Rect& r) { damage_.Add(r, client_); }

bool LayerDamage::Resize(Size size) {
    if (size == client_.Size()) {
        return false;
    }
    client_.W = size.W;
    client_.H = size.H;
    Damage(client_);
    return true;
}

// Where two overlapping layers can show something different. Laid out alike
// with the same background, they differ only where either has been drawn on.
void LayerDamage::DamageDifference(const Layer& a, const Layer& b) {
    const Rect overlap = a.Bounds.Intersect(b.Bounds);
    if (overlap.Empty()) {
        return;
    }
    const bool alike = a.Bounds == b.Bounds && a.Background == b.Background &&
                       a.Border == b.Border && a.HasImage() && b.HasImage();
    if (!alike || a.Ink.Unknown() || b.Ink.Unknown()) {
        Damage(overlap);
        return;
    }
    for (const Layer* layer : {&a, &b}) {
        for (const Circle& shape : layer->Ink.Shapes()) {
            Damage(layer->OnWindow(shape).Intersect(overlap));
        }
    }
}

}  // namespace platform
