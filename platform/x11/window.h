// The window on X: the top-level window made with checked requests, its
// surfaces' pixmaps composed into it, and its connection's part in the
// event loop, which hands each kind of event to one short function.
//
// The drawing surfaces are not X windows. Each is a pixmap with a layer in
// the window's LayerStack, which composes the visible ones into the one
// top-level window. That keeps a flip of the stacking order cheap: instead of
// the server exposing the whole surface that came to the front, only the
// places where the two surfaces can differ are copied to the window, which
// for the animation is around the circles drawn since the last flip.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <xcb/xcb.h>

#include "platform/layered_window.h"
#include "platform/window_system.h"
#include "platform/x11/connection.h"
#include "platform/x11/handles.h"
#include "platform/x11/monitors.h"
#include "platform/x11/primitives.h"
#include "platform/x11/surface.h"

namespace testsupport {
struct Inspection;
}

namespace platform::x11 {

// Sends what the destructors of the members after it asked for, before the
// connection closes.
class FlushWhenDone {
  public:
    explicit FlushWhenDone(const Connection& connection) : connection_(connection) {}
    FlushWhenDone(const FlushWhenDone&) = delete;
    FlushWhenDone& operator=(const FlushWhenDone&) = delete;
    ~FlushWhenDone() { xcb_flush(connection_.Get()); }

  private:
    const Connection& connection_;
};

class X11Window final : public ImageWindow<PixmapImage> {
  public:
    // At dpi, the screen's logical density; the caption paced by clock.
    X11Window(std::unique_ptr<Connection> connection, double dpi, const WindowDesign& design,
              Clock& clock);

  private:
    friend struct testsupport::Inspection;

    using EventFunction = void (X11Window::*)(const xcb_generic_event_t&);
    static const std::array<EventFunction, XCB_GE_GENERIC + 1> kEventFunctions;

    // The window's steps.
    double Dpi() const override { return dpi_; }
    std::optional<Size> ShownClientSize() override;
    std::unique_ptr<Surface> NewSurface(Layer settings) override;
    void Show() override { xcb_map_window(connection_->Get(), window_.Get()); }
    void ShowCaption(const std::string& text) override;
    std::optional<Duration> Timeouts(TimePoint now) override;
    bool Repaint() override;

    // The connection's part in the loop.
    int Fd() const override { return xcb_get_file_descriptor(connection_->Get()); }
    bool DispatchArrived() override;
    bool PrepareToSleep() override;
    void Flush() override { xcb_flush(connection_->Get()); }

    void OnError(const xcb_generic_event_t& event);
    void OnExpose(const xcb_generic_event_t& event);
    void OnConfigure(const xcb_generic_event_t& event);
    void OnReparent(const xcb_generic_event_t& event);
    // The caption's pace: the refresh of the monitor under the window.
    void FollowMonitor();
    void OnUnmap(const xcb_generic_event_t& event);
    void OnMap(const xcb_generic_event_t& event);
    bool Iconic() const;
    std::optional<std::uint32_t> WmState() const;
    void MapAgain();
    void OnDestroy(const xcb_generic_event_t& event);
    void OnClientMessage(const xcb_generic_event_t& event);

    // Released in the reverse order: the graphics contexts, then the
    // window, then a flush of both, then the connection.
    std::unique_ptr<Connection> connection_;
    FlushWhenDone flushWhenDone_;
    Monitors monitors_;
    std::string name_;
    double dpi_;
    WindowHandle window_;
    Primitives primitives_;
    WindowPainter painter_;
    Event queued_;                         // found queued before a sleep, not yet handled
    std::optional<TimePoint> mapAgainAt_;  // until first shown
    bool mapped_ = false;
    bool iconic_ = false;      // minimised: the client area counts as 0 x 0
    Rect configured_;          // its size as last configured, where on the root as last known
    bool reparented_ = false;  // into a window manager's frame
};

}  // namespace platform::x11
