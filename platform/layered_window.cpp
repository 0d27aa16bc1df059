// The window's shared steps: its surfaces, its caption, and the first and
// every later layout of its client area.
#include "platform/layered_window.h"

#include <cassert>

#include "platform/twips.h"

namespace platform {

LayeredWindow::LayeredWindow(LayerDamage& layers, std::size_t captionBytes,
                             CaptionPacer::Duration captionPeriod)
    : layers_(layers), caption_(captionBytes, captionPeriod) {}

LayeredWindow::~LayeredWindow() { assert(!loop_.HasTimer()); }

int LayeredWindow::Pixels(int twips) const { return TwipsToPixels(twips, Dpi()); }

// Handed over at once when a period has passed since the last, otherwise
// by a later pass of the loop.
void LayeredWindow::SetCaption(std::string_view text) {
    const auto now = std::chrono::steady_clock::now();
    if (!caption_.Set(text, now)) {
        return;
    }
    CaptionChanged(caption_.Newest());
    if (const std::string* due = caption_.Take(now, false)) {
        ShowCaption(*due);
    }
}

void LayeredWindow::HandOverCaptionWithFrame() {
    if (const std::string* due = caption_.Take(std::chrono::steady_clock::now(), true)) {
        ShowCaption(*due);
    }
}

// Sleeps are whole milliseconds: rounded up, so that the loop does not wake
// just before the caption is due and find it not due yet.
std::chrono::milliseconds LayeredWindow::HandOver(bool ending) {
    const auto now = std::chrono::steady_clock::now();
    if (const std::string* due = caption_.Take(now, ending)) {
        ShowCaption(*due);
    }
    const std::optional<CaptionPacer::Duration> wait = caption_.Wait(now);
    return wait ? std::chrono::ceil<std::chrono::milliseconds>(*wait) : kNoSleepLimit;
}

std::unique_ptr<Surface> LayeredWindow::CreateSurface(const SurfaceDesign& design) {
    const Rect bounds{Pixels(design.LeftTwips), Pixels(design.TopTwips), Pixels(design.WidthTwips),
                      Pixels(design.HeightTwips)};
    return NewSurface(Layer{.Bounds = bounds,
                            .Background = design.Background,
                            .Border = design.Border,
                            .Visible = true});
}

std::unique_ptr<Surface> LayeredWindow::CopyOf(const Layer& original) {
    return NewSurface(Layer{.Bounds = original.Bounds,
                            .Background = original.Background,
                            .Border = original.Border,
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
    const bool changed = layers_.Resize(*size);
    if (laidOut_ && !changed) {
        return;
    }
    if (!laidOut_) {
        layers_.Damage(layers_.Client());  // nothing of it is shown yet
        laidOut_ = true;
    }
    handler_->Resize();
    loop_.StartTimer();  // after the first layout; it starts once
}

}  // namespace platform
