// What every window system's window shares: the stack of its surfaces'
// layers, the caption shown, the timer and the event loop, and designs in
// twips turned into pixels. A window system's window derives from
// ImageWindow, for the stack of its kind of image, and supplies the hooks:
// its connection's for the loop (EventSource), its repaint, and the few
// steps below that differ between window systems.
#pragma once

#include <cassert>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/caption_pacer.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/geometry.h"
#include "platform/layered_surface.h"
#include "platform/layers.h"
#include "platform/window_system.h"

namespace testsupport {
struct Inspection;
}

namespace platform {

class LayeredWindow : public Window, private EventSource, private FrameSteps {
  public:
    LayeredWindow(const LayeredWindow&) = delete;
    LayeredWindow& operator=(const LayeredWindow&) = delete;
    // The timer refers to the window: it must go first.
    ~LayeredWindow() override;

    int Pixels(int twips) const final;
    // A window manager redraws the title bar on every change of the caption,
    // also to the same text: the newest text is kept, and goes to the window
    // system from the loop at the pace of the screen (CaptionPacer), never
    // twice in a row.
    void SetCaption(std::string_view text) final { caption_.Set(text); }
    int ClientWidth() const final { return layers_.Client().W; }
    int ClientHeight() const final { return layers_.Client().H; }
    std::unique_ptr<Surface> CreateSurface(const SurfaceDesign& design) final;
    std::unique_ptr<Timer> CreateTimer(std::chrono::milliseconds interval) final {
        return loop_.CreateTimer(interval);
    }
    void Run(EventHandler& handler) final;
    void Close() final { loop_.Stop(); }

  protected:
    using TimePoint = CaptionPacer::TimePoint;
    using Duration = CaptionPacer::Duration;

    // Composed by layers, the stack of the derived window, which is made
    // after this and must not be used before. A caption is kept to
    // captionBytes, cut at a character, and handed to the window system at
    // most once a captionPeriod (the screen's refresh period, or longer
    // where frames the window system asks for carry it), by the times the
    // loop reads from the clock, once a pass.
    LayeredWindow(LayerDamage& layers, std::size_t captionBytes, Duration captionPeriod,
                  Clock& clock);

    // A hidden surface on top of the others, laid out and coloured as the
    // original's layer.
    std::unique_ptr<Surface> CopyOf(const Layer& original);

    // The newest caption, as cut.
    std::string_view Caption() const { return caption_.Newest(); }
    void SetCaptionPeriod(Duration period) { caption_.SetPeriod(period); }

  private:
    friend struct testsupport::Inspection;  // the tests' and benchmarks' look inside

    // The window's density now, in pixels to the logical inch.
    virtual double Dpi() const = 0;
    // The client size to lay out, in pixels, once the window has been shown
    // (nothing before, or nothing new).
    virtual std::optional<Size> ShownClientSize() = 0;
    // A surface on top of the others, with the window system's image.
    virtual std::unique_ptr<Surface> NewSurface(Layer settings) = 0;
    // Asks the window system to show the window.
    virtual void Show() = 0;
    // Hands the caption to the window system.
    virtual void ShowCaption(const std::string& text) = 0;
    // The window system's own moments, at the loop's pass at now (X maps
    // the window again while no window manager shows it; on Wayland a
    // finger's long press on the bar falls due): what has come due is done,
    // here or as the loop wakes. Returns how long until the next; none when
    // nothing waits.
    virtual std::optional<Duration> Timeouts(TimePoint /*now*/) { return std::nullopt; }

    void Begin() final;
    void ApplySize() final;
    std::chrono::milliseconds HandOver(bool atOnce) final;
    void HandOverCaption(TimePoint now, bool atOnce);
    TimePoint Now();

    LayerDamage& layers_;  // ImageWindow's stack
    EventLoop loop_;
    Clock& clock_;
    CaptionPacer caption_;
    EventHandler* handler_ = nullptr;
    bool laidOut_ = false;  // Resize raised once
};

// The window with the stack of its kind of image.
template <LayerImage Image>
class ImageWindow : public LayeredWindow {
  public:
    // Throws Error for a surface of another window.
    std::unique_ptr<Surface> CopySurface(const Surface& original) final {
        const auto* surface = dynamic_cast<const ImageSurface<Image>*>(&original);
        if (surface == nullptr || !surface->In(stack_)) {
            throw Error("a surface can only be copied within its window");
        }
        return CopyOf(surface->Settings());
    }

  protected:
    // client: the size before the window is first shown, in pixels.
    ImageWindow(Rect client, std::size_t captionBytes, Duration captionPeriod, Clock& clock)
        : LayeredWindow(stack_, captionBytes, captionPeriod, clock), stack_(client) {}
    // Surfaces refer to the window: they must go first.
    ~ImageWindow() override { assert(stack_.Empty()); }

    LayerStack<Image>& Stack() { return stack_; }

  private:
    LayerStack<Image> stack_;
};

}  // namespace platform
