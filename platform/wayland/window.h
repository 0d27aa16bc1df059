// The window on Wayland: a wl_surface in the xdg_toplevel role, decorated by
// the compositor where it offers to (xdg-decoration) and by the program's
// own title bar and resize band otherwise; its caption, its pointer, and
// its connection's part in the event loop, with libwayland's read protocol.
// The drawing surfaces are images in the program's own memory, composed by
// the shared layer stack; the composer hands what changed to the
// compositor. The window's surface spans the whole window geometry, the
// rows under the bar too: a compositor that places a window by the size of
// that surface (weston) then keeps the bar on the screen as well.
//
// Frames go at the compositor's pace: what the frame's steps drew is
// composed and committed when the compositor has answered the last frame
// callback, all of it at once, with the newest caption on the bar and as the
// title; a window the compositor does not show gets no answer and commits
// nothing, and its title follows the caption once a second, so that task
// switchers and docks stay current. A configure is acknowledged and
// committed at once, drawn or not.
//
// The libwayland callbacks take note, and the program's handlers run from
// the loop's steps, so that nothing they throw crosses the C library. The
// pointer's and touch screens' callbacks act at once instead: a press asks
// the compositor to move, resize or show the window menu while the button
// or the finger is still down, with the press's serial; a button released
// minimises, maximises or closes (a close only stops the loop); entering
// sets the cursor, from the theme loaded as the first pointer enters. They
// send requests and throw nothing (noexcept). A finger's long press falls
// due on the loop's clock: the connection's sleep ends by then, and the
// dispatch after it acts.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <wayland-client.h>

#include "platform/clock.h"
#include "platform/geometry.h"
#include "platform/layered_window.h"
#include "platform/wayland/buffers/shm_pool.h"
#include "platform/wayland/composer.h"
#include "platform/wayland/frame_pacer.h"
#include "platform/wayland/images/surface.h"
#include "platform/wayland/protocol/connection.h"
#include "platform/wayland/protocol/proxy.h"
#include "platform/wayland/scale.h"
#include "platform/wayland/title_bar/decoration_input.h"
#include "platform/wayland/title_bar/decoration_layout.h"
#include "platform/wayland/title_bar/resize_border.h"
#include "platform/wayland/title_bar/title_bar.h"
#include "platform/wayland/toplevel.h"
#include "platform/wayland/window_layout.h"
#include "platform/window_system.h"

namespace testsupport {
struct Inspection;
}

namespace platform::wayland {

class WaylandWindow final : public ImageWindow<SurfaceImage>, private WindowActions {
  public:
    // The caption paced by clock.
    WaylandWindow(std::unique_ptr<Connection> connection, const WindowDesign& design, Clock& clock);

  private:
    friend struct testsupport::Inspection;

    // The window's steps.
    double Dpi() const override;
    std::optional<Size> ShownClientSize() override;
    std::unique_ptr<Surface> NewSurface(Layer settings) override;
    void Show() override { wl_surface_commit(surface_.get()); }
    void ShowCaption(const std::string& text) override { toplevel_.SetTitle(text); }
    std::optional<Duration> Timeouts(TimePoint now) override;
    bool Repaint() override;

    // The connection's part in the loop.
    int Fd() const override { return wl_display_get_fd(connection_->Display()); }
    bool DispatchArrived() override;
    bool PrepareToSleep() override;
    void Woken(bool readable) override;
    void Flush() override { connection_->Flush(); }

    // What the pointer and touch ask of the window.
    void Move(Seat& seat, std::uint32_t serial) noexcept override;
    void Resize(Seat& seat, std::uint32_t serial, ResizeEdge edge) noexcept override;
    void ShowMenu(Seat& seat, std::uint32_t serial, double x, double y) noexcept override;
    void Minimise() noexcept override { toplevel_.Minimise(); }
    void ToggleMaximised() noexcept override;
    void CloseWindow() noexcept override { Close(); }

    // The newest configure laid out at the current scale, and the
    // decorations placed by it.
    void LayOut();

    // The steps of a repaint: the content composed, the bar painted.
    std::optional<Composer::Result> ComposeContent();
    bool PaintBar();

    // Destroyed from the bottom up: the seats' handler unhooked before the
    // input it calls, the roles and sub-surfaces before the surface, then a
    // round trip (settle_) before the buffers and the connection go.
    std::unique_ptr<Connection> connection_;
    Clock& clock_;  // the program's, that the buffers age by
    BufferPool buffers_;
    SettleWhenDone settle_;
    Owned<wl_surface> surface_;  // the window's, in the toplevel role
    SurfaceScale scale_;
    Composer composer_;
    Toplevel toplevel_;
    std::optional<TitleBar> bar_;         // once the program draws its own decorations
    std::optional<ResizeBorder> border_;  // likewise
    DecorationInput input_;
    SeatHandling handling_;
    FramePacer pacer_;
    std::string name_;  // the program's, for what it says on stderr
    WindowLayout layout_;
    std::optional<Configuration> configuration_;   // the newest configure taken
    std::optional<std::uint32_t> unacknowledged_;  // its serial, until the commit that acts on it
    bool relayout_ = false;                        // the scale or the cap changed
};

}  // namespace platform::wayland
