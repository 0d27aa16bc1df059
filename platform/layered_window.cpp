// The window's shared steps: its surfaces, its caption, and the first and
// every later layout of its client area.
#include "platform/layered_window.h"

#include <cassert>

#include "platform/twips.h"

namespace platform {

LayeredWindow::LayeredWindow(std::size_t captionBytes) : caption_(captionBytes) {}

LayeredWindow::~LayeredWindow() { assert(!loop_.HasTimer()); }

int LayeredWindow::Pixels(int twips) const { return TwipsToPixels(twips, Dpi()); }

void LayeredWindow::SetCaption(std::string_view text) {
    if (caption_.Change(text)) {
        ShowCaption(caption_.Text());
    }
}

std::unique_ptr<Surface> LayeredWindow::CreateSurface(const SurfaceDesign& design) {
    const Rect bounds{Pixels(design.LeftTwips), Pixels(design.TopTwips), Pixels(design.WidthTwips),
                      Pixels(design.HeightTwips)};
    return NewSurface(Layer{.Bounds = bounds,
                            .Background = design.Background,
                            .Border = design.Border,
                            .Visible = true});
}

std::unique_ptr<Surface> LayeredWindow::CopySurface(const Surface& original) {
    const Layer* from = LayerOf(original);
    if (from == nullptr) {
        throw Error("a surface can only be copied within its window");
    }
    return NewSurface(Layer{.Bounds = from->Bounds,
                            .Background = from->Background,
                            .Border = from->Border,
                            .Visible = false});
}

void LayeredWindow::Run(EventHandler& handler) {
    handler_ = &handler;
    loop_.Run(*this, *this, handler);
    handler_ = nullptr;
}

void LayeredWindow::Begin() {
    handler_->Load();
    Show();
}

// The Resize event, when the client size really changed; the first when
// the window is first shown, whatever its size, and the timer starts then.
void LayeredWindow::ApplySize() {
    const std::optional<Size> size = ShownClientSize();
    if (!size) {
        return;
    }
    LayerDamage& layers = Layers();
    const bool changed = layers.Resize(*size);
    if (laidOut_ && !changed) {
        return;
    }
    if (!laidOut_) {
        layers.Damage(layers.Client());  // nothing of it is shown yet
        laidOut_ = true;
    }
    handler_->Resize();
    loop_.StartTimer();  // after the first layout; it starts once
}

}  // namespace platform
