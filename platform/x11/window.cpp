// The window on X: its checked creation, its surfaces and timer, and the
// event loop, which hands each kind of event to one short function.
//
// The drawing surfaces are not X windows. Each is a pixmap with a layer in
// the window's LayerStack, which composes the visible ones into the one
// top-level window. That keeps a flip of the stacking order cheap: instead of
// the server exposing the whole surface that came to the front, only the
// places where the two surfaces can differ are copied to the window, which
// for the animation is around the circles drawn since the last flip.
//
// Timing: the timer is a timerfd on CLOCK_MONOTONIC, polled together with the
// X connection, so everything runs on one thread. A timer that expired
// several times while an event was being handled raises one tick.
#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <utility>

#include <xcb/xcb.h>

#include "platform/backends.h"
#include "platform/inspection.h"
#include "platform/layers.h"
#include "platform/periodic_timer.h"
#include "platform/shown_caption.h"
#include "platform/window_system.h"
#include "platform/x11/connection.h"
#include "platform/x11/density.h"
#include "platform/x11/errors.h"
#include "platform/x11/handles.h"
#include "platform/x11/primitives.h"
#include "platform/x11/properties.h"
#include "platform/x11/readback.h"
#include "platform/x11/surface.h"

namespace platform::x11 {
namespace {

constexpr double kTwipsPerInch = 1440;  // twips are 1/20 of a point
constexpr int kMaxWindowSide = 65535;   // pixels; X sizes are unsigned 16-bit
// How long the window may wait for a window manager that has taken it over
// neither to show it nor to take it in (WM_STATE) before it is mapped again.
// openbox 3.6 can miss a map request that comes while it starts: the request
// waits, read but not handled, in openbox's own queue until some other event
// wakes it; a second request does.
constexpr std::chrono::milliseconds kMapAgain{500};

// Creates the top-level window; the request is left for VerifyExpected.
WindowHandle NewWindow(Connection& connection, const Rect& client) {
    xcb_connection_t* c = connection.Get();
    const xcb_window_t window = xcb_generate_id(c);
    // No background, so the server never clears what the surfaces show, and
    // contents stay put in the north-west corner when the size changes.
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_GRAVITY_NORTH_WEST,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    const xcb_screen_t& screen = connection.Screen();
    connection.Expect(xcb_create_window_checked(
                          c, XCB_COPY_FROM_PARENT, window, screen.root /* parent == root */, 0, 0,
                          static_cast<std::uint16_t>(std::min(client.W, kMaxWindowSide)),
                          static_cast<std::uint16_t>(std::min(client.H, kMaxWindowSide)),
                          0 /* border width */, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_BIT_GRAVITY | XCB_CW_EVENT_MASK, values),
                      "could not create window");
    return {c, window};
}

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

class X11Window final : public Window, public InspectableWindow {
  public:
    X11Window(std::unique_ptr<Connection> connection, const WindowDesign& design);
    ~X11Window() override;

    int Pixels(int twips) const override {
        return static_cast<int>(std::lround(twips * dpi_ / kTwipsPerInch));
    }
    // A window manager redraws the title bar on every change of the caption,
    // also to the same text: text shown already is not sent again.
    void SetCaption(std::string_view text) override {
        if (caption_.Change(text)) {
            x11::SetCaption(*connection_, window_.Get(), text);
        }
    }
    int ClientWidth() const override { return layers_.Client().W; }
    int ClientHeight() const override { return layers_.Client().H; }
    std::unique_ptr<Surface> CreateSurface(const SurfaceDesign& design) override;
    std::unique_ptr<Surface> CopySurface(const Surface& original) override;
    std::unique_ptr<Timer> CreateTimer(std::chrono::milliseconds interval) override {
        return std::make_unique<SlotTimer>(timer_, interval);
    }
    void Run(EventHandler& handler) override;
    void Close() override { closing_ = true; }

    Image CaptureClient() const override {
        return ReadImage(*connection_, window_.Get(), ClientWidth(), ClientHeight());
    }
    RepaintStatistics LastRepaintStatistics() const override { return layers_.LastRepaint(); }

  private:
    using EventFunction = void (X11Window::*)(const xcb_generic_event_t&);
    static const std::array<EventFunction, XCB_GE_GENERIC + 1> kEventFunctions;

    // Also sends the circles held back, which the flush after it would miss.
    void Repaint() {
        primitives_.SendArcs();
        layers_.Repaint(painter_);
    }
    void WaitForEvents();
    void ApplyPendingSize();
    void Handle(const xcb_generic_event_t& event);

    void OnError(const xcb_generic_event_t& event);
    void OnExpose(const xcb_generic_event_t& event);
    void OnConfigure(const xcb_generic_event_t& event);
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
    std::string name_;
    double dpi_;
    LayerStack layers_;
    WindowHandle window_;
    Primitives primitives_;
    WindowPainter painter_;
    TimerSlot timer_;
    ShownCaption caption_;
    EventHandler* handler_ = nullptr;
    bool mapped_ = false;
    bool laidOut_ = false;
    bool iconic_ = false;                             // minimised: the client area counts as 0 x 0
    std::pair<int, int> windowSize_;                  // as last configured
    std::optional<std::pair<int, int>> pendingSize_;  // last size reported, not yet acted on
    bool closing_ = false;
};

const std::array<X11Window::EventFunction, XCB_GE_GENERIC + 1> X11Window::kEventFunctions =
    []() noexcept {
        std::array<EventFunction, XCB_GE_GENERIC + 1> functions{};
        functions[0] = &X11Window::OnError;
        functions[XCB_EXPOSE] = &X11Window::OnExpose;
        functions[XCB_CONFIGURE_NOTIFY] = &X11Window::OnConfigure;
        functions[XCB_UNMAP_NOTIFY] = &X11Window::OnUnmap;
        functions[XCB_MAP_NOTIFY] = &X11Window::OnMap;
        functions[XCB_DESTROY_NOTIFY] = &X11Window::OnDestroy;
        functions[XCB_CLIENT_MESSAGE] = &X11Window::OnClientMessage;
        return functions;
    }();

X11Window::X11Window(std::unique_ptr<Connection> connection, const WindowDesign& design)
    : connection_(std::move(connection)),
      flushWhenDone_(*connection_),
      name_(design.Class),
      dpi_(LogicalDpi(*connection_)),
      layers_(Rect{0, 0, std::max(1, Pixels(design.ClientWidthTwips)),
                   std::max(1, Pixels(design.ClientHeightTwips))}),
      window_(NewWindow(*connection_, layers_.Client())),
      primitives_(*connection_, window_.Get()),
      painter_(primitives_, window_.Get()),
      windowSize_(ClientWidth(), ClientHeight()) {
    connection_->VerifyExpected();
    SetProperties(*connection_, window_.Get(), design, ClientWidth(), ClientHeight());
    caption_.Change(design.Caption);  // set with the other properties
}

X11Window::~X11Window() {
    // Surfaces and the timer refer to the window: they must go first.
    assert(layers_.Empty() && timer_.Timer() == nullptr);
}

std::unique_ptr<Surface> X11Window::CreateSurface(const SurfaceDesign& design) {
    const Rect bounds{Pixels(design.LeftTwips), Pixels(design.TopTwips), Pixels(design.WidthTwips),
                      Pixels(design.HeightTwips)};
    return std::make_unique<X11Surface>(*connection_, primitives_, layers_, bounds,
                                        design.Background, design.Border, true);
}

std::unique_ptr<Surface> X11Window::CopySurface(const Surface& original) {
    const Layer& from = dynamic_cast<const X11Surface&>(original).Record();
    return std::make_unique<X11Surface>(*connection_, primitives_, layers_, from.Bounds,
                                        from.Background, from.Border, false);
}

// ---- The event loop ---------------------------------------------------------

void X11Window::Run(EventHandler& handler) {
    xcb_connection_t* c = connection_->Get();
    handler_ = &handler;
    closing_ = false;
    handler.Load();
    xcb_map_window(c, window_.Get());
    while (!closing_) {
        ApplyPendingSize();
        Repaint();
        xcb_flush(c);
        connection_->ThrowIfLost();
        // Events that arrived while waiting for a reply are already queued and
        // would not wake poll.
        if (const Event event{xcb_poll_for_queued_event(c)}) {
            Handle(*event);
            continue;
        }
        WaitForEvents();
    }
    Repaint();
    xcb_flush(c);
    handler_ = nullptr;
}

void X11Window::WaitForEvents() {
    xcb_connection_t* c = connection_->Get();
    const PeriodicTimer* timer = timer_.Timer();
    std::array<pollfd, 2> fds{};
    fds[0] = {xcb_get_file_descriptor(c), POLLIN, 0};
    nfds_t count = 1;
    if (timer != nullptr) {
        fds[count++] = {timer->Fd(), POLLIN, 0};
    }
    const int ready = poll(fds.data(), count,
                           mapped_ ? -1 /* no timeout */ : static_cast<int>(kMapAgain.count()));
    if (ready < 0) {
        if (errno == EINTR) {
            return;
        }
        throw Error(std::string("could not wait for events: ") + std::strerror(errno));
    }
    if (ready == 0) {
        MapAgain();
        return;
    }
    if (fds[0].revents != 0) {
        while (const Event event{xcb_poll_for_event(c)}) {
            Handle(*event);
            Repaint();
            if (closing_) {
                return;
            }
        }
        connection_->ThrowIfLost();
    }
    ApplyPendingSize();
    Repaint();
    // The handler may have let the timer go meanwhile.
    const bool ticked = count == 2 && (fds[1].revents & POLLIN) != 0 && timer_.Timer() == timer;
    if (ticked && !closing_ && timer->Expired()) {
        handler_->Timer();
        Repaint();
    }
}

// The Resize event, when the client size really changed: the window's own
// size, or none at all while it is minimised.
void X11Window::ApplyPendingSize() {
    if (pendingSize_) {
        windowSize_ = *pendingSize_;
        pendingSize_.reset();
    }
    const auto [width, height] = iconic_ ? std::pair(0, 0) : windowSize_;
    if (!layers_.Resize(width, height)) {
        return;
    }
    laidOut_ = true;
    handler_->Resize();
}

void X11Window::Handle(const xcb_generic_event_t& event) {
    // The top bit only says that another client sent the event.
    const std::size_t type = event.response_type & 0x7FU;
    if (type < kEventFunctions.size() && kEventFunctions[type] != nullptr) {
        (this->*kEventFunctions[type])(event);
    }
}

// An error about one of the program's own resources means that another
// client freed it: what the window is drawn from is gone, and every frame
// would fail the same way. The program ends, as a client of Xlib's default
// error handler would; other errors are reported and the frames go on.
void X11Window::OnError(const xcb_generic_event_t& event) {
    const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
    if (OwnResourceGone(*xcb_get_setup(connection_->Get()), error)) {
        throw Error(DescribeError(error) + ": one of the window's own resources is gone");
    }
    static_cast<void>(
        std::fprintf(stderr, "%s: %s\n", name_.c_str(), DescribeError(error).c_str()));
}

void X11Window::OnExpose(const xcb_generic_event_t& event) {
    const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
    if (expose.window == window_.Get()) {
        layers_.Damage({expose.x, expose.y, expose.width, expose.height});
    }
}

// Acted on once the queue is drained: while the size is being dragged, only
// the last of a burst of sizes gets laid out.
void X11Window::OnConfigure(const xcb_generic_event_t& event) {
    const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
    if (configure.window == window_.Get()) {
        pendingSize_ = {configure.width, configure.height};
    }
}

// Minimising unmaps the window with most window managers (openbox, xfwm4,
// fluxbox, icewm, metacity), and sets WM_STATE to IconicState first; a
// window manager that starts or stops unmaps it too, leaving it normal.
// Reading the state once an unmap costs nothing a frame, where following
// property changes would cost an event for every caption set. A window
// manager that keeps a minimised window mapped (mutter, compositing) goes
// unnoticed: the scene runs on unseen.
void X11Window::OnUnmap(const xcb_generic_event_t& event) {
    const auto& unmap = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
    if (unmap.window == window_.Get() && mapped_ && Iconic()) {
        iconic_ = true;  // laid out as empty once the queue is drained
    }
}

void X11Window::OnMap(const xcb_generic_event_t& event) {
    const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
    if (map.window != window_.Get()) {
        return;
    }
    iconic_ = false;  // restored: its size again, once the queue is drained
    if (mapped_) {
        return;
    }
    mapped_ = true;
    ApplyPendingSize();
    if (!laidOut_) {
        laidOut_ = true;
        handler_->Resize();
    }
    timer_.Start();
}

bool X11Window::Iconic() const {
    constexpr std::uint32_t kIconicState = 3;  // ICCCM 4.1.3.1
    return WmState() == kIconicState;
}

// What the window manager set WM_STATE to; none before it took the window in.
std::optional<std::uint32_t> X11Window::WmState() const {
    xcb_connection_t* c = connection_->Get();
    const xcb_atom_t state = connection_->Atom(kWmState);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window_.Get(), state, state, 0, 1 /* the state only */),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

// Not yet shown: a window manager that has taken the window in decides when
// to show it (it may start it minimised), one that has not is asked again.
void X11Window::MapAgain() {
    if (!WmState()) {
        xcb_map_window(connection_->Get(), window_.Get());
    }
}

// Another client destroyed the window (as xkill does): there is nothing left
// to draw in, and every request would fail.
void X11Window::OnDestroy(const xcb_generic_event_t& event) {
    const auto& destroy = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
    if (destroy.window == window_.Get()) {
        throw Error("the window was destroyed by another program");
    }
}

void X11Window::OnClientMessage(const xcb_generic_event_t& event) {
    const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
    if (message.window == window_.Get() && message.type == connection_->Atom(kWmProtocols) &&
        message.format == 32 && message.data.data32[0] == connection_->Atom(kWmDeleteWindow)) {
        closing_ = true;
    }
}

std::string DisplayName() {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && *name != '\0' ? name : std::string();
}

}  // namespace
}  // namespace platform::x11

namespace platform {

std::unique_ptr<Window> OpenX11Window(const WindowDesign& design) {
    // A server that goes away must end the program with a message, not kill
    // it with SIGPIPE on the next write.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    const std::string display = x11::DisplayName();
    if (display.empty()) {
        throw Error("cannot open display: DISPLAY is not set");
    }
    return std::make_unique<x11::X11Window>(std::make_unique<x11::Connection>(display), design);
}

}  // namespace platform
