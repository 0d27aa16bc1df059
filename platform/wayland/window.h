// The window on Wayland: a wl_surface that libdecor decorates (the
// compositor's own title bar where it offers one, libdecor's where it does
// not), its caption, and its connection's part in the event loop, with
// libwayland's read protocol. The drawing surfaces are images in the
// program's own memory, composed by the shared layer stack; the composer
// hands what changed to the compositor.
//
// The libwayland and libdecor callbacks only take note; the program's
// handlers run from the loop's steps, so that nothing they throw crosses the
// C libraries.
#pragma once

#include <libdecor.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <wayland-client.h>

#include "platform/geometry.h"
#include "platform/layered_window.h"
#include "platform/wayland/composer.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/proxy.h"
#include "platform/wayland/scale.h"
#include "platform/wayland/shm_pool.h"
#include "platform/window_system.h"

namespace platform::wayland {

struct LibdecorDeleter {
    void operator()(libdecor* context) const { libdecor_unref(context); }
};
struct FrameDeleter {
    void operator()(libdecor_frame* frame) const { libdecor_frame_unref(frame); }
};

class WaylandWindow final : public LayeredWindow {
  public:
    WaylandWindow(std::unique_ptr<Connection> connection, const WindowDesign& design);
    ~WaylandWindow() override;

    // For whoever reads the window back: the connection, and the buffer
    // handed to the compositor last, if any.
    const Connection& Compositor() const { return *connection_; }
    const Buffer* LatestBuffer() const { return buffers_.Latest(); }

    // libdecor's and libwayland's callbacks.
    static void Configure(libdecor_frame* frame, libdecor_configuration* configuration, void* data);
    static void CloseRequested(libdecor_frame* frame, void* data);
    static void CommitRequested(libdecor_frame* frame, void* data);
    static void DismissPopup(libdecor_frame* frame, const char* seat, void* data);
    static void LibdecorError(libdecor* context, libdecor_error error, const char* message);

  private:
    // The window's steps.
    double Dpi() const override;
    std::optional<std::pair<int, int>> ShownClientSize() override;
    std::unique_ptr<Surface> NewSurface(Layer settings) override;
    void Show() override { libdecor_frame_map(frame_.get()); }
    void ShowCaption(const std::string& text) override;
    void Repaint() override;

    // The connection's part in the loop.
    int Fd() const override { return wl_display_get_fd(connection_->Display()); }
    bool DispatchOne() override;
    bool PrepareToSleep() override;
    void Woken(bool readable) override;
    void Flush() override { connection_->Flush(); }

    void PassCaption();
    void CheckFailures() const;

    std::unique_ptr<Connection> connection_;
    Owned<wl_surface> surface_;
    std::unique_ptr<libdecor, LibdecorDeleter> decor_;
    std::unique_ptr<libdecor_frame, FrameDeleter> frame_;
    BufferPool buffers_;
    std::optional<SurfaceScale> scale_;
    Rect restored_;                // the designed size, in logical pixels
    std::pair<int, int> logical_;  // the client size, in logical pixels
    std::optional<Composer> composer_;
    bool captionPending_ = false;  // set, not yet given to libdecor
    bool configured_ = false;      // the compositor has said how to show the window
    std::optional<std::pair<int, int>> pendingSize_;  // logical, not yet acted on
    std::optional<std::string> failure_;              // what a callback could not throw
};

}  // namespace platform::wayland
