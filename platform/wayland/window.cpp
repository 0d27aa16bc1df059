// The Wayland window's making, its layout, its steps in the event loop and
// what the pointer asks of it.
#include "platform/wayland/window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/backends.h"
#include "platform/twips.h"
#include "platform/wayland/images/device_scale.h"
#include "platform/wayland/protocol/regions.h"
#include "platform/wayland/title_bar/decoration_settings.h"

namespace platform::wayland {
namespace {

// ---- Settings, with their units ------------------------------------------

constexpr double kBaseDpi = 96;  // the density of an output of scale 1
// How often the title follows the caption while the compositor asks for no
// frames; frames it asks for carry the newest caption at their pace.
constexpr std::chrono::seconds kTitleWithoutFrames{1};
// The desktop entry's id, set by the build beside the entry's file name:
// desktops find the window's launcher and icon by its app id.
constexpr const char* kAppId = GRAVITY_APP_ID;

// The designed client size, in logical pixels, at least one a side.
Size Designed(const WindowDesign& design) {
    return {std::max(1, TwipsToPixels(design.ClientWidthTwips, kBaseDpi)),
            std::max(1, TwipsToPixels(design.ClientHeightTwips, kBaseDpi))};
}

// The designed client size in the pixels of the scale a surface starts at.
Rect FirstClient(const WindowDesign& design, const Connection& connection) {
    const Size designed = Designed(design);
    const int scale = SurfaceScale::Initial(connection);
    return {0, 0, DevicePixels(designed.W, scale), DevicePixels(designed.H, scale)};
}

}  // namespace

WaylandWindow::WaylandWindow(std::unique_ptr<Connection> connection, const WindowDesign& design,
                             Clock& clock)
    : ImageWindow(FirstClient(design, *connection), decoration::kMaxCaptionBytes,
                  kTitleWithoutFrames, clock),
      connection_(std::move(connection)),
      clock_(clock),
      buffers_(*connection_, clock_),
      settle_(*connection_),
      surface_(wl_compositor_create_surface(connection_->Compositor())),
      scale_(*connection_, surface_.get()),
      composer_(*connection_, surface_.get(), buffers_, Stack()),
      toplevel_(*connection_, surface_.get()),
      input_(*connection_, *this, std::string(design.Class)),
      handling_(connection_->Inputs(), input_),
      name_(design.Class),
      layout_(Designed(design)) {
    input_.SetSurfaces(surface_.get(), nullptr, nullptr);
    // All before the first commit, so that the window is first shown as it
    // is meant to be.
    toplevel_.SetAppId(kAppId);
    SetCaption(design.Caption);
    if (design.Maximised) {
        toplevel_.SetMaximised(true);
    }
}

// ---- Layout ------------------------------------------------------------------

void WaylandWindow::LayOut() {
    const bool own = !configuration_->ServerSide && connection_->Subcompositor() != nullptr;
    layout_.LayOut(*configuration_, own, scale_.Current());
    const DecorationLayout& layout = layout_.Decorations();
    if (own && !bar_) {
        bar_.emplace(*connection_, surface_.get(), clock_);
        if (!bar_->MissingFont().empty()) {
            static_cast<void>(std::fprintf(stderr, "%s: %s; it shows no caption\n", name_.c_str(),
                                           bar_->MissingFont().c_str()));
        }
        border_.emplace(*connection_, surface_.get());
        input_.SetSurfaces(surface_.get(), bar_->Surface(), border_->Surface());
    }
    if (bar_) {
        bar_->Place(layout, scale_.Shown());
        border_->Place(layout);
    }
    toplevel_.SetMinimumSize(own ? MinimumSizeWithBar() : Size{});
    SetOpaqueRegion(connection_->Compositor(), surface_.get(), layout.Geometry);
    const int cursorScale = (scale_.Current() + SurfaceScale::kUnit - 1) / SurfaceScale::kUnit;
    input_.SetLayout(layout, cursorScale);
}

// ---- The window's steps ---------------------------------------------------

double WaylandWindow::Dpi() const { return kBaseDpi * scale_.Current() / SurfaceScale::kUnit; }

// The client area of the newest configure, in the output's pixels; laid
// out anew also when the scale changed.
std::optional<Size> WaylandWindow::ShownClientSize() {
    if (std::optional<Configuration> configuration = toplevel_.TakeConfiguration()) {
        configuration_ = configuration;
        unacknowledged_ = configuration->Serial;
        layout_.Configured();
        relayout_ = true;
    }
    if (!relayout_ || !configuration_) {
        return std::nullopt;
    }
    relayout_ = false;
    LayOut();
    return layout_.Device();
}

std::unique_ptr<Surface> WaylandWindow::NewSurface(Layer settings) {
    return std::make_unique<WaylandSurface>(Stack(), std::move(settings));
}

// Nothing is shown before the compositor has said how to show the window;
// after that, a frame when the compositor is ready for one, and a commit
// for every configure, so that the compositor sees it acted on. A frame
// the compositor asked for takes the newest caption as the title along,
// in the same flush.
bool WaylandWindow::Repaint() {
    if (!configuration_) {
        return false;
    }
    const bool acknowledge = unacknowledged_.has_value();
    if (!acknowledge && !pacer_.Due()) {
        return false;
    }
    const std::optional<Composer::Result> content = ComposeContent();
    if (!content) {
        return false;  // laid out again, smaller, in the next frame
    }
    if (acknowledge && *content == Composer::Result::NoBuffer) {
        return false;  // the configure waits for a buffer of its size
    }
    if (acknowledge) {
        const DecorationLayout& layout = layout_.Decorations();
        toplevel_.Acknowledge(*unacknowledged_, layout.Geometry);
        unacknowledged_.reset();
    }
    const bool bar = PaintBar();
    if (!acknowledge && !bar && *content != Composer::Result::Attached) {
        return false;
    }
    const bool frame = pacer_.Due();
    pacer_.AskWith(surface_.get());
    wl_surface_commit(surface_.get());
    return frame;
}

// Nothing when no buffer could be made at the size laid out and the window
// is to be laid out again, smaller.
std::optional<Composer::Result> WaylandWindow::ComposeContent() {
    try {
        return composer_.Compose(layout_.ContentTop(), layout_.Decorations().Geometry.Size(),
                                 scale_.Shown());
    } catch (const Error&) {
        if (!layout_.ShrinkToDesign()) {
            throw;
        }
        relayout_ = true;
        return std::nullopt;
    }
}

// The bar with its newest look and caption, read as it paints: the bar
// shows the newest caption at the frames' pace, whatever its changes'.
// False when it committed nothing.
bool WaylandWindow::PaintBar() {
    if (!bar_) {
        return false;
    }
    bar_->SetLook({.Active = configuration_->Activated,
                   .Maximised = configuration_->Maximised,
                   .Hovered = input_.Hovered(),
                   .Pressed = input_.Pressed()});
    bar_->SetCaption(Caption());
    return bar_->Paint();
}

// ---- What the pointer and touch ask ------------------------------------------

void WaylandWindow::Move(Seat& seat, std::uint32_t serial) noexcept {
    toplevel_.Move(seat.Proxy.get(), serial);
}

void WaylandWindow::Resize(Seat& seat, std::uint32_t serial, ResizeEdge edge) noexcept {
    toplevel_.Resize(seat.Proxy.get(), serial, edge);
}

void WaylandWindow::ShowMenu(Seat& seat, std::uint32_t serial, double x, double y) noexcept {
    toplevel_.ShowMenu(seat.Proxy.get(), serial, static_cast<int>(x), static_cast<int>(y));
}

void WaylandWindow::ToggleMaximised() noexcept {
    toplevel_.SetMaximised(!(configuration_ && configuration_->Maximised));
}

// ---- The connection's part in the loop -------------------------------------

// Every event libwayland has read, at once; their callbacks take note, and
// what they noted is acted on here.
bool WaylandWindow::DispatchArrived() {
    const int dispatched = wl_display_dispatch_pending(connection_->Display());
    if (dispatched < 0) {
        connection_->Lost();
    }
    if (toplevel_.TakeCloseRequest()) {
        Close();
    }
    if (scale_.Update()) {
        relayout_ = true;
    }
    input_.Expire(std::chrono::steady_clock::now());
    return dispatched > 0;
}

// Until a finger's long press falls due, if one is held; it is acted on as
// the loop wakes (DispatchArrived). The touches keep the steady clock.
std::optional<LayeredWindow::Duration> WaylandWindow::Timeouts(TimePoint /*now*/) {
    const auto due = input_.Deadline();
    if (!due) {
        return std::nullopt;
    }
    return std::max(Duration::zero(), *due - std::chrono::steady_clock::now());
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

std::unique_ptr<Window> OpenWaylandWindow(const WindowDesign& design, Clock& clock,
                                          std::string& problem) {
    // Until the window is shown, a compositor that breaks off the connection
    // or does not answer is as good as none, and X is tried instead.
    try {
        auto connection = wayland::Connection::Open(problem);
        if (!connection) {
            return nullptr;
        }
        return std::make_unique<wayland::WaylandWindow>(std::move(connection), design, clock);
    } catch (const wayland::ConnectionLost& lost) {
        problem = "no Wayland compositor at " + lost.Socket() + " (" + lost.Why() + ")";
        return nullptr;
    }
}

}  // namespace platform
