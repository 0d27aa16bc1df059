// The Wayland window's making, its steps in the event loop, and libdecor's
// callbacks.
#include "platform/wayland/window.h"

#include <algorithm>
#include <cstddef>

#include "platform/backends.h"
#include "platform/twips.h"
#include "platform/wayland/surface.h"

namespace platform::wayland {
namespace {

// ---- Settings, with their units ------------------------------------------

constexpr double kBaseDpi = 96;           // the density of an output of scale 1
constexpr std::size_t kMaxCaption = 255;  // bytes of the caption kept; more are cut

// The designed client size, in logical pixels, at least one a side.
Rect Restored(const WindowDesign& design) {
    return {0, 0, std::max(1, TwipsToPixels(design.ClientWidthTwips, kBaseDpi)),
            std::max(1, TwipsToPixels(design.ClientHeightTwips, kBaseDpi))};
}

// The designed client size in the pixels of the scale a surface starts at.
Rect FirstClient(const WindowDesign& design, const Connection& connection) {
    const Rect restored = Restored(design);
    const int scale = SurfaceScale::Initial(connection);
    return {0, 0, SurfaceScale::Device(restored.W, scale), SurfaceScale::Device(restored.H, scale)};
}

// libdecor reports errors to the context, not to a frame; there is one window.
WaylandWindow* g_window = nullptr;

// The entries left out (libdecor's reserved ones among them) stay empty.
libdecor_interface g_decorInterface = []() noexcept {
    libdecor_interface callbacks{};
    callbacks.error = WaylandWindow::LibdecorError;
    return callbacks;
}();
libdecor_frame_interface g_frameInterface = []() noexcept {
    libdecor_frame_interface callbacks{};
    callbacks.configure = WaylandWindow::Configure;
    callbacks.close = WaylandWindow::CloseRequested;
    callbacks.commit = WaylandWindow::CommitRequested;
    callbacks.dismiss_popup = WaylandWindow::DismissPopup;
    return callbacks;
}();

}  // namespace

WaylandWindow::WaylandWindow(std::unique_ptr<Connection> connection, const WindowDesign& design)
    : LayeredWindow(FirstClient(design, *connection), kMaxCaption),
      connection_(std::move(connection)),
      surface_(wl_compositor_create_surface(connection_->Compositor())),
      buffers_(*connection_),
      restored_(Restored(design)),
      logical_(restored_.W, restored_.H) {
    scale_.emplace(*connection_, surface_.get());
    composer_.emplace(*connection_, surface_.get(), buffers_, Stack(), scale_->Fractional(),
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
    PassCaption();  // before the window is first shown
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

// ---- libdecor's callbacks -------------------------------------------------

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
    static_cast<WaylandWindow*>(data)->Close();
}

void WaylandWindow::CommitRequested(libdecor_frame*, void* data) {
    wl_surface_commit(static_cast<WaylandWindow*>(data)->surface_.get());
}

void WaylandWindow::DismissPopup(libdecor_frame*, const char*, void*) {}

// ---- The window's steps ---------------------------------------------------

double WaylandWindow::Dpi() const { return kBaseDpi * scale_->Current() / SurfaceScale::kUnit; }

// What the compositor asked for last, in the output's pixels; the first at
// the first configure.
std::optional<std::pair<int, int>> WaylandWindow::ShownClientSize() {
    if (!pendingSize_) {
        return std::nullopt;
    }
    logical_ = *pendingSize_;
    pendingSize_.reset();
    return std::pair(scale_->Device(logical_.first), scale_->Device(logical_.second));
}

std::unique_ptr<Surface> WaylandWindow::NewSurface(Layer settings) {
    return std::make_unique<WaylandSurface>(Stack(), std::move(settings));
}

// The text goes to libdecor at the next repaint, once the event has been
// handled: where libdecor draws the title bar itself, that takes a good part
// of a millisecond, which the frame would otherwise count as its own.
void WaylandWindow::ShowCaption(const std::string&) { captionPending_ = true; }

void WaylandWindow::PassCaption() {
    if (captionPending_) {
        captionPending_ = false;
        libdecor_frame_set_title(frame_.get(), Caption().c_str());
    }
}

// Nothing is shown before the compositor has said how to show the window.
void WaylandWindow::Repaint() {
    PassCaption();
    if (configured_) {
        composer_->Repaint(logical_, scale_->Whole());
    }
}

// ---- The connection's part in the loop -------------------------------------

// libwayland has read the events already; their callbacks take note, and
// what they noted is acted on here.
bool WaylandWindow::DispatchOne() {
    const int dispatched = wl_display_dispatch_pending(connection_->Display());
    if (dispatched < 0) {
        connection_->Lost();
    }
    CheckFailures();
    if (scale_->Update() && !pendingSize_) {
        pendingSize_ = logical_;
    }
    return dispatched > 0;
}

// libwayland's read protocol: the queue must be empty before the socket is
// read, or its events would wait for the next wake-up. The flush comes
// first: a connection found lost reads what the compositor said before it
// hung up, which it cannot while a read is prepared.
bool WaylandWindow::PrepareToSleep() {
    connection_->Flush();
    return wl_display_prepare_read(connection_->Display()) == 0;
}

void WaylandWindow::Woken(bool readable) {
    wl_display* display = connection_->Display();
    if (!readable) {
        wl_display_cancel_read(display);
    } else if (wl_display_read_events(display) < 0) {
        connection_->Lost();
    }
}

}  // namespace platform::wayland

namespace platform {

std::unique_ptr<Window> OpenWaylandWindow(const WindowDesign& design, std::string& problem) {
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
