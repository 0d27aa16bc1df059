// The layer stack: damage from changes to the surfaces, and composing the
// window from them.
#include "platform/layers.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

void FillIfAny(Painter& painter, const Rect& r, Rgb colour) {
    if (!r.Empty()) {
        painter.Fill(r, colour);
    }
}

// One layer's part of rectangle r of the window: its border, the background
// beyond its image, and its image.
void PaintLayer(Painter& painter, const Layer& layer, const Rect& r) {
    // What every frame repaints: a rectangle within the image, which is all
    // of the layer that shows there, so the border and background need no
    // working through.
    const Rect image = layer.Imaged();
    if (image.Contains(r)) {
        painter.Copy(layer, r.X - image.X, r.Y - image.Y, r);
        return;
    }
    const Rect b = layer.Bounds;
    if (b.Intersect(r).Empty()) {
        return;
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
        return;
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
    if (!imaged.Empty()) {
        painter.Copy(layer, imaged.X - layer.Inner().X, imaged.Y - layer.Inner().Y, imaged);
    }
}

}  // namespace

void Layer::ImageResized(Size size) {
    if (!HasImage()) {
        Ink.Clear();
    }
    ImageWidth = size.W;
    ImageHeight = size.H;
    Ink.KeepWithin(size.W, size.H);
}

Rect Layer::OnWindow(const Circle& c) const {
    const Rect inner = Inner();
    const Rect box = c.Bounds();
    return Rect{inner.X + box.X, inner.Y + box.Y, box.W, box.H}.Intersect(inner);
}

LayerStack::LayerStack(Rect client) : client_(client) { layers_.reserve(4); }

void LayerStack::Attach(Layer& layer) {
    layers_.push_back(&layer);
    if (layer.Visible) {
        Damage(layer.Bounds);
    }
}

void LayerStack::Detach(Layer& layer) {
    std::erase(layers_, &layer);
    if (layer.Visible) {
        Damage(layer.Bounds);
    }
}

void LayerStack::Raise(Layer& layer) {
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

bool LayerStack::Move(Layer& layer, Rect bounds) {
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

void LayerStack::Show(Layer& layer, bool visible) {
    if (visible == layer.Visible) {
        return;
    }
    layer.Visible = visible;
    Damage(layer.Bounds);
}

void LayerStack::Drawn(Layer& layer, const Circle& shape, Rgb colour) {
    layer.Ink.Remember(shape, colour == layer.Background);
    DamageIfSeen(layer, layer.OnWindow(shape));
}

void LayerStack::Damage(const Rect& r) { damage_.Add(r, client_); }

bool LayerStack::Resize(Size size) {
    if (size == client_.Size()) {
        return false;
    }
    client_.W = size.W;
    client_.H = size.H;
    Damage(client_);
    return true;
}

void LayerStack::DamageIfSeen(const Layer& layer, const Rect& r) {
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

// Where two overlapping layers can show something different. Laid out alike
// with the same background, they differ only where either has been drawn on.
void LayerStack::DamageDifference(const Layer& a, const Layer& b) {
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

void LayerStack::Repaint(Painter& painter) {
    if (damage_.Empty()) {
        return;
    }
    // The lists trade places, so that forgetting the damage costs no more
    // than clearing it.
    painted_.Clear();
    std::swap(painted_, damage_);
    for (const Rect& r : painted_.Rects()) {
        Compose(painter, r);
    }
}

// Paints one rectangle of the window from the layers, bottom to top,
// starting at the highest layer that covers it whole: in the usual case a
// single copy from the front layer's image.
void LayerStack::Compose(Painter& painter, const Rect& r) const {
    std::size_t first = layers_.size();
    while (first > 0) {
        const Layer& layer = *layers_[first - 1];
        if (layer.Visible && layer.Bounds.Contains(r)) {
            break;
        }
        --first;
    }
    if (first == 0) {
        FillIfAny(painter, r, kFormBackground);
    } else {
        --first;
    }
    for (std::size_t k = first; k < layers_.size(); ++k) {
        if (layers_[k]->Visible) {
            PaintLayer(painter, *layers_[k], r);
        }
    }
}

}  // namespace platform
