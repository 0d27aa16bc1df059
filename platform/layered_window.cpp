// The window's shared steps: its surfaces, its caption, and the first and
// every later layout of its client area.
#include "platform/layered_window.h"

#include <algorithm>
#include <cassert>

#include "platform/twips.h"

namespace platform {

LayeredWindow::LayeredWindow(LayerDamage& layers, std::size_t captionBytes, Duration captionPeriod,
                             Clock& clock)
    : layers_(layers), clock_(clock), caption_(captionBytes, captionPeriod) {}

LayeredWindow::~LayeredWindow() { assert(!loop_.HasTimer()); }

int LayeredWindow::Pixels(int twips) const { return TwipsToPixels(twips, Dpi()); }

// Sleeps are whole milliseconds: rounded up, so that the loop does not wake
// just before the caption or a timeout is due and find it not due yet.
std::chrono::milliseconds LayeredWindow::HandOver(bool atOnce) {
    const TimePoint now = Now();  // the pass's one reading
    HandOverCaption(now, atOnce);
    std::optional<Duration> wait = caption_.Wait(now);
    if (const std::optional<Duration> own = Timeouts(now)) {
        wait = std::min(wait.value_or(*own), *own);
    }
    return wait ? std::chrono::ceil<std::chrono::milliseconds>(*wait) : kNoSleepLimit;
}

void LayeredWindow::HandOverCaption(TimePoint now, bool atOnce) {
    if (const std::string* due = caption_.Take(now, atOnce)) {
        ShowCaption(*due);
    }
}

// The program's clock reads seconds; the pacer keeps the clock's ticks.
LayeredWindow::TimePoint LayeredWindow::Now() {
    return TimePoint(
        std::chrono::duration_cast<Duration>(std::chrono::duration<double>(clock_.Seconds())));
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

// The caption as it is then goes before the window is first shown, so that
// the window is shown with it.
void LayeredWindow::Begin() {
    handler_->Load();
    HandOverCaption(Now(), true);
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
