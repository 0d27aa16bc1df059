// What every window system's window shares: the stack of its surfaces'
// layers, the caption shown, the timer and the event loop, and designs in
// twips turned into pixels. A window system's window derives from it and
// supplies the hooks: its connection's for the loop (EventSource), its
// repaint, and the few steps below that differ between window systems.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/caption_pacer.h"
#include "platform/event_loop.h"
#include "platform/geometry.h"
#include "platform/layers.h"
#include "platform/window_system.h"

namespace testsupport {
struct WindowInspection;
}  // namespace testsupport

namespace platform {

class LayeredWindow : public Window, private EventSource, private FrameSteps {
  public:
    LayeredWindow(const LayeredWindow&) = delete;
    LayeredWindow& operator=(const LayeredWindow&) = delete;
    // Surfaces and the timer refer to the window: they must go first.
    ~LayeredWindow() override;

    int Pixels(int twips) const final;
    // A window manager redraws the title bar on every change of the caption,
    // also to the same text: the newest text goes to the window system at
    // the pace of the screen (CaptionPacer), never twice in a row.
    void SetCaption(std::string_view text) final;
    int ClientWidth() const final { return layers_.Client().W; }
    int ClientHeight() const final { return layers_.Client().H; }
    std::unique_ptr<Surface> CreateSurface(const SurfaceDesign& design) final;
    std::unique_ptr<Surface> CopySurface(const Surface& original) final;
    std::unique_ptr<Timer> CreateTimer(std::chrono::milliseconds interval) final {
        return loop_.CreateTimer(interval);
    }
    void Run(EventHandler& handler) final;
    void Close() final { loop_.Stop(); }

    // The composition of the window, for whoever reads it back.
    const LayerStack& Layers() const { return layers_; }

  protected:
    // client: the size before the window is first shown, in pixels. A
    // caption is kept to captionBytes, cut at a character, and handed to
    // the window system at most once a captionPeriod (the screen's refresh
    // period, or longer where frames the window system asks for carry it).
    LayeredWindow(Rect client, std::size_t captionBytes, CaptionPacer::Duration captionPeriod);

    LayerStack& Stack() { return layers_; }
    // The newest caption, as cut.
    const std::string& Caption() const { return caption_.Newest(); }
    void SetCaptionPeriod(CaptionPacer::Duration period) { caption_.SetPeriod(period); }
    // The window system is about to show a frame it asked for: the newest
    // caption goes with it, if it is not the one handed over last.
    void HandOverCaptionWithFrame();

  private:
    friend struct testsupport::WindowInspection;  // the tests' and benchmarks' look inside

    // The window's density now, in pixels to the logical inch.
    virtual double Dpi() const = 0;
    // The client size to lay out, in pixels, once the window has been shown
    // (nothing before, or nothing new).
    virtual std::optional<std::pair<int, int>> ShownClientSize() = 0;
    // A surface on top of the others, with the window system's image.
    virtual std::unique_ptr<Surface> NewSurface(Layer settings) = 0;
    // Asks the window system to show the window.
    virtual void Show() = 0;
    // Hands the caption to the window system.
    virtual void ShowCaption(const std::string& text) = 0;
    // The newest caption changed; it is handed over later, at its pace.
    virtual void CaptionChanged(const std::string& /*text*/) {}

    void Begin() final;
    void ApplySize() final;
    std::chrono::milliseconds HandOver(bool ending) final;

    LayerStack layers_;
    EventLoop loop_;
    CaptionPacer caption_;
    EventHandler* handler_ = nullptr;
    bool laidOut_ = false;  // Resize raised once
};

}  // namespace platform
