// The window on Wayland: a wl_surface that libdecor decorates (the
// compositor's own title bar where it offers one, libdecor's where it does
// not), its caption, surfaces and timer, and the event loop. The drawing
// surfaces are images in the program's own memory, composed by the shared
// layer stack; the composer hands what changed to the compositor.
//
// Timing: the window's timer is polled with the compositor's socket in one
// loop on one thread. The libwayland and libdecor callbacks only take note;
// the program's handlers run from the loop, so that nothing they throw
// crosses the C libraries.

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <libdecor.h>
#include <optional>
#include <poll.h>
#include <string>
#include <utility>
#include <wayland-client.h>

#include "platform/backends.h"
#include "platform/geometry.h"
#include "platform/inspection.h"
#include "platform/layers.h"
#include "platform/periodic_timer.h"
#include "platform/shown_caption.h"
#include "platform/wayland/composer.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/scale.h"
#include "platform/wayland/shm_pool.h"
#include "platform/wayland/surface.h"

namespace platform::wayland {
namespace {

// ---- Settings, with their units ------------------------------------------

constexpr double kTwipsPerInch = 1440;    // twips are 1/20 of a point
constexpr double kBaseDpi = 96;           // the density of an output of scale 1
constexpr std::size_t kMaxCaption = 255;  // bytes of the caption kept; more are cut

struct LibdecorDeleter {
    void operator()(libdecor* context) const { libdecor_unref(context); }
};
struct FrameDeleter {
    void operator()(libdecor_frame* frame) const { libdecor_frame_unref(frame); }
};

// ---- The window -----------------------------------------------------------

class WaylandWindow final : public Window, public InspectableWindow {
  public:
    WaylandWindow(std::unique_ptr<Connection> connection, const WindowDesign& design);
    ~WaylandWindow() override;

    int Pixels(int twips) const override {
        return static_cast<int>(std::lround(twips * kBaseDpi * scale_->Current() /
                                            SurfaceScale::kUnit / kTwipsPerInch));
    }
    void SetCaption(std::string_view text) override;
    int ClientWidth() const override { return layers_->Client().W; }
    int ClientHeight() const override { return layers_->Client().H; }
    std::unique_ptr<Surface> CreateSurface(const SurfaceDesign& design) override;
    std::unique_ptr<Surface> CopySurface(const Surface& original) override;
    std::unique_ptr<Timer> CreateTimer(std::chrono::milliseconds interval) override;
    void Run(EventHandler& handler) override;
    void Close() override { closing_ = true; }
    Image CaptureClient() const override;
    RepaintStatistics LastRepaintStatistics() const override { return layers_->LastRepaint(); }

    // libdecor's and libwayland's callbacks.
    static void Configure(libdecor_frame* frame, libdecor_configuration* configuration, void* data);
    static void CloseRequested(libdecor_frame* frame, void* data);
    static void CommitRequested(libdecor_frame* frame, void* data);
    static void DismissPopup(libdecor_frame* frame, const char* seat, void* data);
    static void LibdecorError(libdecor* context, libdecor_error error, const char* message);

  private:
    void ShowCaption();
    void ApplyPendingSize();
    void Repaint();
    void WaitForEvents();
    void Dispatch();
    void CheckFailures() const;

    std::unique_ptr<Connection> connection_;
    Owned<wl_surface> surface_;
    std::unique_ptr<libdecor, LibdecorDeleter> decor_;
    std::unique_ptr<libdecor_frame, FrameDeleter> frame_;
    BufferPool buffers_;
    std::optional<SurfaceScale> scale_;
    Rect restored_;                     // the designed size, in logical pixels
    std::pair<int, int> logical_;       // the client size, in logical pixels
    std::optional<LayerStack> layers_;  // in device pixels
    std::optional<Composer> composer_;
    bool captionPending_ = false;  // set, not yet given to libdecor
    ShownCaption shownCaption_;
    TimerSlot timer_;
    EventHandler* handler_ = nullptr;
    bool configured_ = false;  // the compositor has said how to show the window
    bool laidOut_ = false;
    std::optional<std::pair<int, int>> pendingSize_;  // logical, not yet acted on
    bool closing_ = false;
    std::optional<std::string> failure_;  // what a callback could not throw
};

// libdecor reports errors to the context, not to a frame; there is one window.
WaylandWindow* g_window = nullptr;

libdecor_interface g_decorInterface{WaylandWindow::LibdecorError,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr};
libdecor_frame_interface g_frameInterface{WaylandWindow::Configure,
                                          WaylandWindow::CloseRequested,
                                          WaylandWindow::CommitRequested,
                                          WaylandWindow::DismissPopup,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr};

WaylandWindow::WaylandWindow(std::unique_ptr<Connection> connection, const WindowDesign& design)
    : connection_(std::move(connection)),
      surface_(wl_compositor_create_surface(connection_->Compositor())),
      buffers_(*connection_) {
    scale_.emplace(*connection_, surface_.get());
    const auto logical = [](int twips) {
        return std::max(1, static_cast<int>(std::lround(twips * kBaseDpi / kTwipsPerInch)));
    };
    restored_ = {0, 0, logical(design.ClientWidthTwips), logical(design.ClientHeightTwips)};
    logical_ = {restored_.W, restored_.H};
    layers_.emplace(Rect{0, 0, scale_->Device(restored_.W), scale_->Device(restored_.H)});
    composer_.emplace(*connection_, surface_.get(), buffers_, *layers_, scale_->Fractional(),
                      scale_->Whole());

    g_window = this;
    decor_.reset(libdecor_new(connection_->Display(), &g_decorInterface));
    if (!decor_) {
        throw Error("could not start libdecor");
    }
    connection_->Roundtrip();  // libdecor binds its globals before it decorates
    CheckFailures();
    frame_.reset(libdecor_decorate(decor_.get(), surface_.get(), &g_frameInterface, this));
    if (!frame_) {
        throw Error("could not decorate the window");
    }
    SetCaption(design.Caption);
    ShowCaption();  // before the window is first shown
    const std::string appId(design.Class);
    libdecor_frame_set_app_id(frame_.get(), appId.c_str());
    if (design.Maximised) {
        libdecor_frame_set_maximized(frame_.get());  // before the first commit
    }
}

WaylandWindow::~WaylandWindow() {
    composer_.reset();
    scale_.reset();
    frame_.reset();
    decor_.reset();
    surface_.reset();
    g_window = nullptr;
    wl_display_flush(connection_->Display());
}

void WaylandWindow::LibdecorError(libdecor*, libdecor_error error, const char* message) {
    if (g_window != nullptr && !g_window->failure_) {
        g_window->failure_ = std::string(error == LIBDECOR_ERROR_COMPOSITOR_INCOMPATIBLE
                                             ? "the Wayland compositor cannot show the window"
                                             : "the window's decorations failed") +
                             (message != nullptr ? std::string(": ") + message : std::string());
    }
}

void WaylandWindow::CheckFailures() const {
    if (failure_) {
        throw Error(*failure_);
    }
}

// The size comes in logical pixels; none means the window's own choice, the
// designed size.
void WaylandWindow::Configure(libdecor_frame* frame, libdecor_configuration* configuration,
                              void* data) {
    auto* self = static_cast<WaylandWindow*>(data);
    int width = 0, height = 0;
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height) ||
        width <= 0 || height <= 0) {
        width = self->restored_.W;
        height = self->restored_.H;
    }
    libdecor_state* state = libdecor_state_new(width, height);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    // libdecor 0.1.1 counts its own title bar only once the bar shows: the
    // content size of the first configuration still includes it, and the
    // window would be too tall for the compositor. Asked again, once the
    // commit has put the bar up, it leaves the bar out.
    int content = 0, unused = 0;
    if (libdecor_configuration_get_content_size(configuration, frame, &unused, &content) &&
        content > 0 && content != height) {
        height = content;
        state = libdecor_state_new(width, height);
        libdecor_frame_commit(frame, state, nullptr);
        libdecor_state_free(state);
    }
    self->pendingSize_ = {width, height};
    self->configured_ = true;
}

void WaylandWindow::CloseRequested(libdecor_frame*, void* data) {
    static_cast<WaylandWindow*>(data)->closing_ = true;
}

void WaylandWindow::CommitRequested(libdecor_frame*, void* data) {
    wl_surface_commit(static_cast<WaylandWindow*>(data)->surface_.get());
}

void WaylandWindow::DismissPopup(libdecor_frame*, const char*, void*) {}

// The text goes to libdecor at the next repaint, once the event has been
// handled: where libdecor draws the title bar itself, that takes a good part
// of a millisecond, which the frame would otherwise count as its own.
void WaylandWindow::SetCaption(std::string_view text) {
    // The text kept is cut at a character boundary.
    std::size_t length = std::min(text.size(), kMaxCaption);
    while (length < text.size() && length > 0 &&
           (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    if (!shownCaption_.Change(text.substr(0, length))) {
        return;  // a title bar drawn again for the same text costs the desktop for nothing
    }
    captionPending_ = true;
}

void WaylandWindow::ShowCaption() {
    if (captionPending_) {
        captionPending_ = false;
        libdecor_frame_set_title(frame_.get(), shownCaption_.Text().c_str());
    }
}

std::unique_ptr<Surface> WaylandWindow::CreateSurface(const SurfaceDesign& design) {
    const Rect bounds{Pixels(design.LeftTwips), Pixels(design.TopTwips), Pixels(design.WidthTwips),
                      Pixels(design.HeightTwips)};
    return std::make_unique<WaylandSurface>(*layers_, bounds, design.Background, design.Border,
                                            true);
}

std::unique_ptr<Surface> WaylandWindow::CopySurface(const Surface& original) {
    const Layer& from = dynamic_cast<const WaylandSurface&>(original).Record();
    return std::make_unique<WaylandSurface>(*layers_, from.Bounds, from.Background, from.Border,
                                            false);
}

std::unique_ptr<Timer> WaylandWindow::CreateTimer(std::chrono::milliseconds interval) {
    return std::make_unique<SlotTimer>(timer_, interval);
}

Image WaylandWindow::CaptureClient() const {
    const Buffer* latest = buffers_.Latest();
    const Rect& client = layers_->Client();
    if (latest == nullptr || latest->Pixels.Width != client.W ||
        latest->Pixels.Height != client.H) {
        throw Error("the window has not been shown at its size yet");
    }
    return latest->Pixels.ToImage();
}

// ---- The event loop -------------------------------------------------------

// Nothing is shown before the compositor has said how to show the window.
void WaylandWindow::Repaint() {
    ShowCaption();
    if (configured_) {
        composer_->Repaint(logical_, scale_->Whole());
    }
}

void WaylandWindow::Run(EventHandler& handler) {
    handler_ = &handler;
    closing_ = false;
    handler.Load();
    libdecor_frame_map(frame_.get());
    connection_->Flush();
    while (!closing_) {
        ApplyPendingSize();
        Repaint();
        connection_->Flush();
        if (!closing_) {  // the Resize handler may have closed the window
            WaitForEvents();
        }
    }
    Repaint();
    connection_->Flush();
    handler_ = nullptr;
}

// Reads what the compositor sent, if anything, and handles it; then the
// timer, if it fell due. The caller applies the size and repaints after.
void WaylandWindow::WaitForEvents() {
    wl_display* display = connection_->Display();
    // Events already queued (read while waiting for a round trip) would not
    // wake poll: they are handled first, and the loop comes round again.
    // Run has flushed what was sent: a flush here, with the read prepared,
    // could not read what the compositor said before it hung up.
    if (wl_display_prepare_read(display) != 0) {
        Dispatch();
        return;
    }
    std::array<pollfd, 2> fds{};
    fds[0] = {wl_display_get_fd(display), POLLIN, 0};
    std::size_t count = 1;
    const PeriodicTimer* timer = timer_.Timer();
    if (timer != nullptr) {
        fds[count++] = {timer->Fd(), POLLIN, 0};
    }
    if (poll(fds.data(), count, -1 /* no timeout */) < 0) {
        wl_display_cancel_read(display);
        if (errno == EINTR) {
            return;
        }
        throw Error(std::string("could not wait for events: ") + std::strerror(errno));
    }
    if (fds[0].revents != 0) {
        if (wl_display_read_events(display) < 0) {
            connection_->Lost();
        }
    } else {
        wl_display_cancel_read(display);
    }
    Dispatch();
    // What the events changed is shown before the tick draws; the loop
    // shows the rest, so that each change is composed once.
    if (count > 1 && (fds[1].revents & POLLIN) != 0 && !closing_ && timer->Expired()) {
        ApplyPendingSize();
        Repaint();
        if (!closing_) {
            handler_->Timer();
        }
    }
}

void WaylandWindow::Dispatch() {
    if (wl_display_dispatch_pending(connection_->Display()) < 0) {
        connection_->Lost();
    }
    CheckFailures();
    if (scale_->Update() && !pendingSize_) {
        pendingSize_ = logical_;
    }
}

// The Resize event, when the client size really changed; the first one
// when the window is first shown, and the timer starts then.
void WaylandWindow::ApplyPendingSize() {
    if (!pendingSize_) {
        return;
    }
    const auto [width, height] = *pendingSize_;
    pendingSize_.reset();
    logical_ = {width, height};
    const bool changed = layers_->Resize(scale_->Device(width), scale_->Device(height));
    if (laidOut_ && !changed) {
        return;
    }
    if (!laidOut_) {
        layers_->Damage(layers_->Client());  // nothing of it is shown yet
        laidOut_ = true;
    }
    handler_->Resize();
    timer_.Start();
}

}  // namespace

}  // namespace platform::wayland

namespace platform {

std::unique_ptr<Window> OpenWaylandWindow(const WindowDesign& design, std::string& problem) {
    // A compositor that goes away must end the program with a message, not
    // kill it with SIGPIPE on the next write.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    // Until the window is shown, a compositor that breaks off the connection
    // or does not answer is as good as none, and X is tried instead.
    try {
        auto connection = wayland::Connection::Open(problem);
        if (!connection) {
            return nullptr;
        }
        return std::make_unique<wayland::WaylandWindow>(std::move(connection), design);
    } catch (const wayland::ConnectionLost& lost) {
        problem = "no Wayland compositor at " + lost.Socket() + " (" + lost.Why() + ")";
        return nullptr;
    }
}

}  // namespace platform
