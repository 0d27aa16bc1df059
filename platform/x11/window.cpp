// The X window's creation, its steps in the event loop, and its events.
#include "platform/x11/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/backends.h"
#include "platform/twips.h"
#include "platform/x11/density.h"
#include "platform/x11/errors.h"
#include "platform/x11/properties.h"

namespace platform::x11 {
namespace {

constexpr int kMaxWindowSide = 65535;  // pixels; X sizes are unsigned 16-bit
// How long the window may wait for a window manager that has taken it over
// neither to show it nor to take it in (WM_STATE) before it is mapped again.
// openbox 3.6 can miss a map request that comes while it starts: the request
// waits, read but not handled, in openbox's own queue until some other event
// wakes it; a second request does.
constexpr std::chrono::milliseconds kMapAgain{500};

// The designed client size, at least a pixel a side.
Rect DesignedClient(const WindowDesign& design, double dpi) {
    return {0, 0, std::max(1, TwipsToPixels(design.ClientWidthTwips, dpi)),
            std::max(1, TwipsToPixels(design.ClientHeightTwips, dpi))};
}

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

std::string DisplayName() {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && *name != '\0' ? name : std::string();
}

}  // namespace

const std::array<X11Window::EventFunction, XCB_GE_GENERIC + 1> X11Window::kEventFunctions =
    []() noexcept {
        std::array<EventFunction, XCB_GE_GENERIC + 1> functions{};
        functions[0] = &X11Window::OnError;
        functions[XCB_EXPOSE] = &X11Window::OnExpose;
        functions[XCB_CONFIGURE_NOTIFY] = &X11Window::OnConfigure;
        functions[XCB_REPARENT_NOTIFY] = &X11Window::OnReparent;
        functions[XCB_UNMAP_NOTIFY] = &X11Window::OnUnmap;
        functions[XCB_MAP_NOTIFY] = &X11Window::OnMap;
        functions[XCB_DESTROY_NOTIFY] = &X11Window::OnDestroy;
        functions[XCB_CLIENT_MESSAGE] = &X11Window::OnClientMessage;
        return functions;
    }();

X11Window::X11Window(std::unique_ptr<Connection> connection, double dpi, const WindowDesign& design,
                     Clock& clock)
    : ImageWindow(DesignedClient(design, dpi), std::string::npos, kDefaultRefresh, clock),
      connection_(std::move(connection)),
      flushWhenDone_(*connection_),
      monitors_(*connection_),
      name_(design.Class),
      dpi_(dpi),
      window_(NewWindow(*connection_, Stack().Client())),
      primitives_(*connection_, window_.Get(), name_),
      painter_(primitives_, window_.Get()),
      configured_{0, 0, ClientWidth(), ClientHeight()} {
    connection_->VerifyExpected();
    SetProperties(*connection_, window_.Get(), design, {ClientWidth(), ClientHeight()});
    FollowMonitor();
    SetCaption(design.Caption);
}

// ---- The window's steps ---------------------------------------------------

// The window's own size, or none at all while it is minimised.
std::optional<Size> X11Window::ShownClientSize() {
    if (!mapped_) {
        return std::nullopt;
    }
    return iconic_ ? Size{} : configured_.Size();
}

std::unique_ptr<Surface> X11Window::NewSurface(Layer settings) {
    return std::make_unique<X11Surface>(Stack(), std::move(settings), primitives_);
}

void X11Window::ShowCaption(const std::string& text) {
    x11::SetCaption(*connection_, window_.Get(), text);
}

// Until the window is first shown, a window manager that missed the map
// request is asked again, every kMapAgain from the first pass on.
std::optional<LayeredWindow::Duration> X11Window::Timeouts(TimePoint now) {
    if (mapped_) {
        return std::nullopt;
    }
    if (!mapAgainAt_) {
        mapAgainAt_ = now + kMapAgain;
    } else if (now >= *mapAgainAt_) {
        MapAgain();
        mapAgainAt_ = now + kMapAgain;
    }
    return *mapAgainAt_ - now;
}

// Also sends the circles held back, which the flush after it would miss.
// X asks for no frames: the caption keeps its own pace.
bool X11Window::Repaint() {
    primitives_.SendArcs();
    Stack().Repaint(painter_);
    return false;
}

// ---- The connection's part in the loop -------------------------------------

// One event a call: the loop calls again until none is left.
bool X11Window::DispatchArrived() {
    const Event event =
        queued_ ? std::move(queued_) : Event(xcb_poll_for_event(connection_->Get()));
    if (!event) {
        connection_->ThrowIfLost();
        return false;
    }
    // The top bit only says that another client sent the event.
    const std::size_t type = event->response_type & 0x7FU;
    if (monitors_.Changed(*event)) {
        FollowMonitor();
    } else if (type < kEventFunctions.size() && kEventFunctions[type] != nullptr) {
        (this->*kEventFunctions[type])(*event);
    }
    return true;
}

// Events that arrived while waiting for a reply are queued already and would
// not wake poll.
bool X11Window::PrepareToSleep() {
    xcb_connection_t* c = connection_->Get();
    xcb_flush(c);
    connection_->ThrowIfLost();
    queued_.reset(xcb_poll_for_queued_event(c));
    return !queued_;
}

// ---- Events -------------------------------------------------------------------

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
        Stack().Damage({expose.x, expose.y, expose.width, expose.height});
    }
}

// Laid out once the queue is drained: while the size is being dragged, only
// the last of a burst of sizes is.
void X11Window::OnConfigure(const xcb_generic_event_t& event) {
    const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
    if (configure.window != window_.Get()) {
        return;
    }
    configured_.W = configure.width;
    configured_.H = configure.height;
    // Inside a frame, the server's own event says where the window is in the
    // frame; the window manager's (sent, ICCCM 4.1.5) where it is on the root.
    const bool sent = (configure.response_type & 0x80U) != 0;
    if (sent || !reparented_) {
        configured_.X = configure.x;
        configured_.Y = configure.y;
        FollowMonitor();
    }
}

void X11Window::OnReparent(const xcb_generic_event_t& event) {
    const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
    if (reparent.window == window_.Get()) {
        reparented_ = reparent.parent != connection_->Screen().root;
    }
}

// The monitor under the window's centre.
void X11Window::FollowMonitor() {
    SetCaptionPeriod(
        monitors_.PeriodAt(configured_.X + configured_.W / 2, configured_.Y + configured_.H / 2));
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

// The first map shows the window: it is laid out, and the timer starts, once
// the queue is drained.
void X11Window::OnMap(const xcb_generic_event_t& event) {
    const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
    if (map.window == window_.Get()) {
        mapped_ = true;
        iconic_ = false;  // restored: its size again
    }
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
        Close();
    }
}

}  // namespace platform::x11

namespace platform {

std::unique_ptr<Window> OpenX11Window(const WindowDesign& design, Clock& clock) {
    const std::string display = x11::DisplayName();
    if (display.empty()) {
        throw Error("cannot open display: DISPLAY is not set");
    }
    auto connection = std::make_unique<x11::Connection>(display);
    const double dpi = x11::LogicalDpi(*connection);
    return std::make_unique<x11::X11Window>(std::move(connection), dpi, design, clock);
}

}  // namespace platform
