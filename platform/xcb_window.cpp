// The window system on X, through libxcb. This is the only file of the program
// that talks to X; everything else sees the interface of window_system.h.
//
// The drawing surfaces are not X windows. Each is a server-side pixmap of its
// inner size plus its position, border and place in the stacking order, and
// this file composes the visible surfaces into the one top-level window. That
// keeps a flip of the stacking order cheap: instead of the server exposing the
// whole surface that came to the front, only the places where the two surfaces
// can differ are copied to the window, which for the animation is around the
// circles drawn since the last flip.
//
// Timing: the timers are timerfds on CLOCK_MONOTONIC, polled together with the
// X connection in the event loop, so everything runs on one thread. A timer
// that expired several times while an event was being handled raises one tick.

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <utility>

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include "platform/backends.h"
#include "platform/geometry.h"
#include "platform/inspection.h"
#include "platform/layers.h"
#include "platform/periodic_timer.h"
#include "platform/window_system.h"
#include "platform/x11/pixel_format.h"

namespace platform {
namespace {

using x11::Channel;
using x11::PixelFormat;

// ---- Settings, with their units ------------------------------------------

constexpr double kTwipsPerInch = 1440;  // twips are 1/20 of a point
// At this density a pixel is 15 twips, so a length of 1440 twips becomes 96 pixels.
constexpr double kDefaultDpi = 96;      // when Xft.dpi is unset or absurd
// Both limits are inclusive. A value outside them is replaced by the default, not clamped: 1300
// gives 96, not 1200.
constexpr double kMinDpi = 24;          // sane range of Xft.dpi, dots per inch
constexpr double kMaxDpi = 1200;
// ---- Ownership of what libxcb hands out ----------------------------------

struct FreeDeleter {
    // libxcb allocates replies, errors and events with malloc, so they must go back through free;
    // the default deleter's delete would be undefined behaviour.
    void operator()(void* p) const { std::free(p); }
};
// Also used for the errors libxcb returns. What null means depends on the source: no answer where
// a reply was expected, no error where a request was checked.
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;
using Event = std::unique_ptr<xcb_generic_event_t, FreeDeleter>;

// Sole owner of the connection. Copying is ruled out because two owners would disconnect it twice.
class Connection {
  public:
    // Ownership passes here, so the connection is closed even when the XcbWindow constructor
    // throws later on: members already built are still destroyed.
    Connection(xcb_connection_t* connection) : connection_(connection) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { xcb_disconnect(connection_); }
    xcb_connection_t* get() const { return connection_; }

  private:
    xcb_connection_t* connection_;
};

// ---- Atoms ----------------------------------------------------------------

enum AtomId : std::size_t {
    // These values index both kAtomNames and Atoms, so a new entry needs its name at the same
    // place in kAtomNames. kAtomCount must stay last, as it sizes the arrays.
    kWmProtocols,
    kWmDeleteWindow,
    kNetWmName,
    kUtf8String,
    kNetWmState,
    kNetWmStateMaximizedVert,
    kNetWmStateMaximizedHorz,
    kNetWmPid,
    kAtomCount
};

constexpr std::array<std::string_view, kAtomCount> kAtomNames = {"WM_PROTOCOLS",
                                                                 "WM_DELETE_WINDOW",
                                                                 "_NET_WM_NAME",
                                                                 "UTF8_STRING",
                                                                 "_NET_WM_STATE",
                                                                 "_NET_WM_STATE_MAXIMIZED_VERT",
                                                                 "_NET_WM_STATE_MAXIMIZED_HORZ",
                                                                 "_NET_WM_PID"};

using Atoms = std::array<xcb_atom_t, kAtomCount>;

// The protocol carries positions as signed and sizes as unsigned 16-bit numbers. The casts don't
// clamp, so the rectangle must already fit those ranges.
xcb_rectangle_t ToXcb(const Rect& r) {
    return {static_cast<std::int16_t>(r.X), static_cast<std::int16_t>(r.Y),
            static_cast<std::uint16_t>(r.W), static_cast<std::uint16_t>(r.H)};
}

// An unset and an empty DISPLAY both come back as an empty string, which OpenX11Window rejects
// before it tries to connect.
std::string DisplayName() {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && *name != '\0' ? name : std::string();
}

// Translates the code from xcb_connection_has_error. The texts are literals, so callers may keep
// the pointer and needn't free it.
const char* ConnectionProblem(int error) {
    switch (error) {
        case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
            return "an extension is not supported";
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
            return "out of memory";
        case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
            return "request too long";
        case XCB_CONN_CLOSED_PARSE_ERR:
            return "the display name is not valid";
        case XCB_CONN_CLOSED_INVALID_SCREEN:
            return "no such screen";
        default:
            return "the connection was refused or broke";
    }
}

// The logical density from the X resources (Xft.dpi), as desktops set it.
double ResourceDpi(xcb_connection_t* c, xcb_window_t root) {
    // The length limit counts 32-bit units, so up to 4 MiB of resources are read in one reply. The
    // zero before root leaves the property in place for other clients.
    const auto cookie =
        xcb_get_property(c, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1U << 20);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    // A property that doesn't exist still gets a reply, but with format 0, so testing for 8 covers
    // that case as well as data that isn't text.
    if (!reply || reply->format != 8) {
        return kDefaultDpi;
    }
    // The value isn't NUL-terminated, so its length has to come from the reply. The view points
    // into the reply's memory and is good only while reply lives.
    const std::string_view resources(
        static_cast<const char*>(xcb_get_property_value(reply.get())),
        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    constexpr std::string_view kKey = "Xft.dpi:";
    // Walks the resources line by line. The last line may lack a newline; its end is then the size
    // of the text, and start moves past that and ends the loop.
    for (std::size_t start = 0; start < resources.size();) {
        std::size_t end = resources.find('\n', start);
        if (end == std::string_view::npos) {
            end = resources.size();
        }
        const std::string_view line = resources.substr(start, end - start);
        start = end + 1;
        // The key must stand at the very start of the line, so a line such as "*Xft.dpi: 120" is
        // passed over.
        if (line.substr(0, kKey.size()) != kKey) {
            continue;
        }
        // strtod needs a terminated string, hence the copy. It skips leading blanks itself, so
        // "Xft.dpi:", a tab and "144" gives 144.
        const std::string value(line.substr(kKey.size()));
        char* parsed_end = nullptr;
        const double dpi = std::strtod(value.c_str(), &parsed_end);
        const bool number = parsed_end != value.c_str();
        // The first matching line decides, even when its value is unusable; later ones aren't
        // tried. A NaN fails both comparisons and so also gives the default.
        return number && dpi >= kMinDpi && dpi <= kMaxDpi ? dpi : kDefaultDpi;
    }
    return kDefaultDpi;
}

class XcbWindow;

// ---- Surfaces -------------------------------------------------------------

class XcbSurface final : public Surface, public InspectableSurface {
  public:
    XcbSurface(XcbWindow& window, Rect bounds, Rgb background, BorderStyle border, bool visible);
    ~XcbSurface() override;

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void BringToFront() override;
    int InnerWidth() const override { return layer_.InnerWidth(); }
    int InnerHeight() const override { return layer_.InnerHeight(); }
    void DrawCircle(float x, float y, float radius, Rgb colour) override;
    Image CaptureInner() const override;

    // Lets CopySurface read the geometry and style of an existing surface.
    const Layer& Record() const { return layer_; }

  private:
    // The pixmap's id lives in the layer so that XcbWindow::Copy, which is given only the layer,
    // can find the image. It is XCB_NONE while the surface has no inner area.
    xcb_pixmap_t Pixmap() const { return static_cast<xcb_pixmap_t>(layer_.Handle); }
    void ResizeImage();

    // A plain reference: the window must outlive its surfaces, which its destructor asserts.
    XcbWindow& window_;
    Layer layer_;
};

// ---- The window -----------------------------------------------------------

class XcbWindow final : public Window, public InspectableWindow, private Painter {
  public:
    XcbWindow(xcb_connection_t* connection, int screen, std::string display,
              const WindowDesign& design);
    ~XcbWindow() override;

    // Rounds to the nearest pixel, halves away from zero. At 96 dpi, 100 twips are 6.67 pixels and
    // become 7.
    int Pixels(int twips) const override {
        return static_cast<int>(std::lround(twips * dpi_ / kTwipsPerInch));
    }
    void SetCaption(std::string_view text) override;
    // The size the layer stack was last given. It can lag behind a size the server has reported
    // until ApplyPendingSize takes that over.
    int ClientWidth() const override { return layers_->Client().W; }
    int ClientHeight() const override { return layers_->Client().H; }
    std::unique_ptr<Surface> CreateSurface(const SurfaceDesign& design) override;
    std::unique_ptr<Surface> CopySurface(const Surface& original) override;
    std::unique_ptr<Timer> CreateTimer(std::chrono::milliseconds interval) override;
    void Run(EventHandler& handler) override;
    // Only sets the flag; Run notices it and returns after a last repaint. Run clears the flag
    // before it calls Load, so a handler may close the window from Load, but a call made before
    // Run is forgotten.
    void Close() override { closing_ = true; }
    Image CaptureClient() const override;
    RepaintStatistics LastRepaintStatistics() const override { return layers_->LastRepaint(); }

    // For the surfaces.
    xcb_connection_t* Conn() const { return connection_.get(); }
    LayerStack& Layers() { return *layers_; }
    void FillOn(xcb_drawable_t target, Rect r, Rgb colour);
    void ArcOn(xcb_pixmap_t target, const Circle& c, Rgb colour);
    void CopyArea(xcb_drawable_t from, xcb_drawable_t to, int fromX, int fromY, Rect toRect);
    xcb_pixmap_t NewPixmap(int width, int height);
    Image Read(xcb_drawable_t drawable, int width, int height) const;
    [[noreturn]] void ConnectionLost() const;

  private:
    Atoms InternAtoms();
    void SetProperties(const WindowDesign& design);
    void Handle(const xcb_generic_event_t& event);
    // The only way anything gets drawn on window_: the layer stack calls back Fill and Copy below
    // for the areas it wants renewed. Changes to surfaces therefore stay invisible until the next
    // call.
    void Repaint() { layers_->Repaint(*this); }
    void Fill(const Rect& to, Rgb colour) override { FillOn(window_, to, colour); }
    void Copy(const Layer& from, int fromX, int fromY, const Rect& to) override {
        CopyArea(static_cast<xcb_pixmap_t>(from.Handle), window_, fromX, fromY, to);
    }
    void SetForeground(Rgb colour);
    void WaitForEvents();
    void ApplyPendingSize();

    // Declared first so that it is destroyed last, after the window's destructor has sent its
    // requests over it.
    Connection connection_;
    std::string display_;
    std::string name_;
    xcb_screen_t* screen_ = nullptr;
    PixelFormat format_;
    std::uint8_t depth_ = 0;
    Atoms atoms_{};
    double dpi_ = kDefaultDpi;
    xcb_window_t window_ = XCB_NONE;
    xcb_gcontext_t drawGc_ = XCB_NONE;
    xcb_gcontext_t copyGc_ = XCB_NONE;
    // The pixel value drawGc_ holds on the server, empty until one has been set. SetForeground
    // relies on it, so nothing else may change that context's foreground.
    std::optional<std::uint32_t> foreground_;
    // Optional because its size depends on dpi_, which is known only once the constructor's body
    // has asked the server. It is filled before the constructor ends, so other methods use it
    // unchecked.
    std::optional<LayerStack> layers_;
    TimerSlot timer_;
    // Set while Run is active and null again once it has returned. Handle, ApplyPendingSize and
    // WaitForEvents use it without a check because they are reached only from within Run.
    EventHandler* handler_ = nullptr;
    // Set by the first MapNotify and never cleared, so hiding the window and showing it again
    // doesn't start the timer a second time.
    bool mapped_ = false;
    // Whether the handler has had a Resize call yet. The first map makes sure it gets one even if
    // the size never changed.
    bool laidOut_ = false;
    std::optional<std::pair<int, int>> pendingSize_;  // last size reported, not yet acted on
    bool closing_ = false;
};

// Asks the server for the screen, the atoms and the density first, since the window's size in
// pixels depends on them. On any failure it throws, and closing the connection makes the server
// release whatever was already created.
XcbWindow::XcbWindow(xcb_connection_t* connection, int screen, std::string display,
                     const WindowDesign& design)
    : connection_(connection), display_(std::move(display)), name_(design.Class) {
    xcb_connection_t* c = Conn();
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Screens can only be reached by stepping through the list. For screen 1 of a single-screen
    // display, one step brings rem to 0 and the error below is raised.
    for (int i = 0; i < screen && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        throw Error("no screen " + std::to_string(screen) + " on display " + display_);
    }
    screen_ = screens.data;
    depth_ = screen_->root_depth;
    // Finds the colour masks of the root window's visual. The window is created with that visual
    // and the pixmaps with the root's depth, so one pixel format serves both and areas can be
    // copied between them, which X allows only at equal depth.
    for (auto depths = xcb_screen_allowed_depths_iterator(screen_); depths.rem > 0;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen_->root_visual) {
                format_ = {Channel(visuals.data->red_mask), Channel(visuals.data->green_mask),
                           Channel(visuals.data->blue_mask)};
            }
        }
    }

    atoms_ = InternAtoms();
    dpi_ = ResourceDpi(c, screen_->root);
    // A design that rounds to nothing still gets one pixel, because X refuses a window of zero
    // width or height.
    layers_.emplace(Rect{0, 0, std::max(1, Pixels(design.ClientWidthTwips)),
                         std::max(1, Pixels(design.ClientHeightTwips))});
    const Rect& client = layers_->Client();

    window_ = xcb_generate_id(c);
    // No background, so the server never clears what the surfaces show, and
    // contents stay put in the north-west corner when the size changes.
    const std::uint32_t windowValues[] = {
        XCB_BACK_PIXMAP_NONE, XCB_GRAVITY_NORTH_WEST,
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // The checked form ties an error to its cookie instead of delivering it as an event. This and
    // the two requests for graphics contexts are sent before any result is awaited, so the
    // server's delay isn't paid three times over.
    const auto windowCookie = xcb_create_window_checked(
        c, XCB_COPY_FROM_PARENT, window_, screen_->root, 0, 0,
        static_cast<std::uint16_t>(std::min(client.W, 65535)),
        static_cast<std::uint16_t>(std::min(client.H, 65535)), 0 /* border width */,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
        XCB_CW_BACK_PIXMAP | XCB_CW_BIT_GRAVITY | XCB_CW_EVENT_MASK, windowValues);

    // Copies and fills must not flood the queue with NoExpose events.
    const std::uint32_t gcValues[] = {0 /* thin lines */, 0 /* no graphics exposures */};
    drawGc_ = xcb_generate_id(c);
    const auto drawCookie = xcb_create_gc_checked(
        c, drawGc_, window_, XCB_GC_LINE_WIDTH | XCB_GC_GRAPHICS_EXPOSURES, gcValues);
    copyGc_ = xcb_generate_id(c);
    const auto copyCookie = xcb_create_gc_checked(
        c, copyGc_, window_, XCB_GC_LINE_WIDTH | XCB_GC_GRAPHICS_EXPOSURES, gcValues);

    const std::array<std::pair<xcb_void_cookie_t, const char*>, 3> checks = {
        {{windowCookie, "could not create window"},
         {drawCookie, "could not create graphics context"},
         {copyCookie, "could not create graphics context"}}};
    // Keeps the first failure only. If the window couldn't be created, the graphics contexts fail
    // as well, and reporting those would hide the cause.
    std::optional<std::string> failure;
    for (const auto& [cookie, what] : checks) {
        if (Reply<xcb_generic_error_t> error{xcb_request_check(c, cookie)}) {
            failure = failure.value_or(std::string(what) + " (X error " +
                                       std::to_string(error->error_code) + ")");
        }
    }
    // Tested before failure, because on a broken connection xcb_request_check returns no error and
    // the three requests would seem to have succeeded.
    if (xcb_connection_has_error(c)) {
        ConnectionLost();
    }
    if (failure) {
        throw Error(*failure);
    }
    SetProperties(design);
}

XcbWindow::~XcbWindow() {
    // Surfaces and timers refer to the window: they must go first.
    assert(layers_->Empty() && timer_.Timer() == nullptr);
    xcb_connection_t* c = Conn();
    // Surfaces have freed their own pixmaps by now. What is left is released while connection_ is
    // still open, and flushed because xcb merely buffers requests.
    xcb_free_gc(c, copyGc_);
    xcb_free_gc(c, drawGc_);
    xcb_destroy_window(c, window_);
    xcb_flush(c);
}

// Sends all the requests before waiting for the first reply, so the eight atoms cost about one
// round trip. The zero passed to xcb_intern_atom asks the server to create a name it doesn't know
// yet.
Atoms XcbWindow::InternAtoms() {
    xcb_connection_t* c = Conn();
    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
    for (std::size_t i = 0; i < kAtomCount; ++i) {
        cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(kAtomNames[i].size()),
                                     kAtomNames[i].data());
    }
    Atoms atoms{};
    std::optional<std::string_view> missing;
    for (std::size_t i = 0; i < kAtomCount; ++i) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        if (!reply) {
            // Goes on after a failure so that the remaining replies are collected too, while the
            // first missing name is kept for the message.
            missing = missing.value_or(kAtomNames[i]);
            continue;
        }
        atoms[i] = reply->atom;
    }
    if (missing) {
        if (xcb_connection_has_error(c)) {
            ConnectionLost();
        }
        throw Error("could not get atom " + std::string(*missing));
    }
    return atoms;
}

// Must run before Run maps the window, since the window manager reads these properties at that
// point. The requests are unchecked: an error in one turns up later as an event and is printed by
// Handle.
void XcbWindow::SetProperties(const WindowDesign& design) {
    xcb_connection_t* c = Conn();
    SetCaption(design.Caption);

    // WM_CLASS is the instance name and the class name, each NUL-terminated;
    // the class is the name capitalised ("gravity", "Gravity").
    std::string wmClass(design.Class);
    // Appended as a character, because the string literal "\0" would count as empty and add
    // nothing.
    wmClass += '\0';
    wmClass += design.Class;
    wmClass += '\0';
    if (!design.Class.empty()) {
        // Skips the first name and its NUL: for "gravity" the NUL is at index 7 and the second
        // copy starts at index 8.
        char& initial = wmClass[design.Class.size() + 1];
        initial = static_cast<char>(std::toupper(static_cast<unsigned char>(initial)));
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.data());

    // Asks the window manager to send a message when the user closes the window, which Handle
    // turns into closing_. Without it the window manager would typically cut the connection
    // instead.
    const xcb_atom_t protocols[] = {atoms_[kWmDeleteWindow]};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atoms_[kWmProtocols], XCB_ATOM_ATOM, 32,
                        1, protocols);

    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atoms_[kNetWmPid], XCB_ATOM_CARDINAL, 32,
                        1, &pid);
    // _NET_WM_PID means something only together with the machine's name.
    std::array<char, 256> host{};
    // One byte less than the array is offered, so the last stays zero and strlen finds an end even
    // if the name was cut short.
    if (gethostname(host.data(), host.size() - 1) == 0) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLIENT_MACHINE,
                            XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(std::strlen(host.data())), host.data());
    }

    // The designed size is what the window returns to when it is restored.
    xcb_size_hints_t hints{};
    xcb_icccm_size_hints_set_size(&hints, 0 /* program-specified */, ClientWidth(), ClientHeight());
    xcb_icccm_set_wm_normal_hints(c, window_, &hints);

    xcb_icccm_wm_hints_t wmHints{};
    xcb_icccm_wm_hints_set_input(&wmHints, 1);
    xcb_icccm_wm_hints_set_normal(&wmHints);
    xcb_icccm_set_wm_hints(c, window_, &wmHints);

    if (design.Maximised) {
        // Read by the window manager when the window is first mapped.
        const xcb_atom_t state[] = {atoms_[kNetWmStateMaximizedVert],
                                    atoms_[kNetWmStateMaximizedHorz]};
        // Setting the state directly works only while the window is unmapped; afterwards a client
        // has to ask the window manager with a message.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atoms_[kNetWmState], XCB_ATOM_ATOM,
                            32, 2, state);
    }
}

void XcbWindow::SetCaption(std::string_view text) {
    xcb_connection_t* c = Conn();
    const auto length = static_cast<std::uint32_t>(text.size());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atoms_[kNetWmName], atoms_[kUtf8String],
                        8, length, text.data());
    // WM_NAME is Latin-1 by the book; text outside ASCII goes as UTF-8, which
    // window managers that read WM_NAME at all understand.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    // The type tells readers the encoding: STRING stands for Latin-1, which ASCII text satisfies.
    // The length is in bytes, not characters, as the format is 8.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME,
                        ascii ? xcb_atom_t{XCB_ATOM_STRING} : atoms_[kUtf8String], 8, length,
                        text.data());
}

// Each measure is rounded by itself, so edges can differ by a pixel from a rounded sum. At 96 dpi
// a left of 100 and a width of 100 twips end at 7 + 7 = 14, while 200 twips alone are 13.
std::unique_ptr<Surface> XcbWindow::CreateSurface(const SurfaceDesign& design) {
    const Rect bounds{Pixels(design.LeftTwips), Pixels(design.TopTwips), Pixels(design.WidthTwips),
                      Pixels(design.HeightTwips)};
    return std::make_unique<XcbSurface>(*this, bounds, design.Background, design.Border, true);
}

std::unique_ptr<Surface> XcbWindow::CopySurface(const Surface& original) {
    // The cast to a reference throws std::bad_cast if the surface comes from another
    // implementation.
    const Layer& from = dynamic_cast<const XcbSurface&>(original).Record();
    // Takes over place, background and border but not the drawn image. The copy starts hidden, so
    // it can be drawn on before it is shown.
    return std::make_unique<XcbSurface>(*this, from.Bounds, from.Background, from.Border, false);
}

std::unique_ptr<Timer> XcbWindow::CreateTimer(std::chrono::milliseconds interval) {
    return std::make_unique<SlotTimer>(timer_, interval);
}

void XcbWindow::SetForeground(Rgb colour) {
    const std::uint32_t pixel = format_.Encode(colour);
    // Compares encoded pixels, so a run of circles in one colour sends a single change, and so do
    // two colours that the display can't tell apart. An empty foreground_ differs from any value,
    // so the first call gets through.
    if (foreground_ != pixel) {
        xcb_change_gc(Conn(), drawGc_, XCB_GC_FOREGROUND, &pixel);
        foreground_ = pixel;
    }
}

void XcbWindow::FillOn(xcb_drawable_t target, Rect r, Rgb colour) {
    if (r.Empty()) {
        return;
    }
    SetForeground(colour);
    const xcb_rectangle_t rect = ToXcb(r);
    xcb_poly_fill_rectangle(Conn(), target, drawGc_, 1, &rect);
}

void XcbWindow::ArcOn(xcb_pixmap_t target, const Circle& c, Rgb colour) {
    SetForeground(colour);
    // An arc is given by its bounding box, hence left, top and twice the diameter. Angles count in
    // 1/64 of a degree, so a full turn is 23040.
    const xcb_arc_t arc = {static_cast<std::int16_t>(c.Left),
                           static_cast<std::int16_t>(c.Top),
                           static_cast<std::uint16_t>(c.Diameter),
                           static_cast<std::uint16_t>(c.Diameter),
                           0,
                           360 * 64 /* full turn */};
    xcb_poly_arc(Conn(), target, drawGc_, 1, &arc);
}

void XcbWindow::CopyArea(xcb_drawable_t from, xcb_drawable_t to, int fromX, int fromY,
                         Rect toRect) {
    // toRect gives the place in the target and the size for both sides; nothing is scaled. copyGc_
    // is separate from drawGc_, so copying never depends on the current colour.
    xcb_copy_area(Conn(), from, to, copyGc_, static_cast<std::int16_t>(fromX),
                  static_cast<std::int16_t>(fromY), static_cast<std::int16_t>(toRect.X),
                  static_cast<std::int16_t>(toRect.Y), static_cast<std::uint16_t>(toRect.W),
                  static_cast<std::uint16_t>(toRect.H));
}

// Waits for the server's answer, as a large pixmap may well be refused for lack of memory. The
// caller gets either an id that it must free or an exception.
xcb_pixmap_t XcbWindow::NewPixmap(int width, int height) {
    xcb_connection_t* c = Conn();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    const auto cookie =
        xcb_create_pixmap_checked(c, depth_, pixmap, window_, static_cast<std::uint16_t>(width),
                                  static_cast<std::uint16_t>(height));
    if (Reply<xcb_generic_error_t> error{xcb_request_check(c, cookie)}) {
        throw Error("could not create pixmap of " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels (X error " +
                    std::to_string(error->error_code) + ")");
    }
    // A broken connection yields no error object above, so it has to be asked about separately.
    if (xcb_connection_has_error(c)) {
        ConnectionLost();
    }
    return pixmap;
}

// Fetches the area from the top left corner and converts it to the program's colours, waiting for
// the server. An empty area gives an empty image without any request, so the drawable may then be
// XCB_NONE.
Image XcbWindow::Read(xcb_drawable_t drawable, int width, int height) const {
    Image image;
    if (width <= 0 || height <= 0) {
        return image;
    }
    xcb_connection_t* c = Conn();
    xcb_generic_error_t* rawError = nullptr;
    const Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                      std::numeric_limits<std::uint32_t>::max()),
        &rawError));
    const Reply<xcb_generic_error_t> error(rawError);
    if (!reply) {
        if (xcb_connection_has_error(c)) {
            ConnectionLost();
        }
        throw Error("could not read image (X error " +
                    std::to_string(error ? error->error_code : 0) + ")");
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Depth and storage size differ: a pixel of depth 24 is commonly stored in 32 bits. The
    // server's format list gives the storage size and row padding for the depth of the reply.
    int bitsPerPixel = 0, pad = 32;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
         xcb_format_next(&formats)) {
        if (formats.data->depth == reply->depth) {
            bitsPerPixel = formats.data->bits_per_pixel;
            pad = formats.data->scanline_pad;
        }
    }
    if (bitsPerPixel != 32 && bitsPerPixel != 24 && bitsPerPixel != 16) {
        throw Error("could not read image: unsupported pixel format");
    }
    const int bytes = bitsPerPixel / 8;
    // Rows are padded to a multiple of pad bits. Five pixels of 24 bits are 120 bits; with a pad
    // of 32 that rounds up to 128, so the next row starts after 16 bytes, not 15.
    const std::size_t stride =
        static_cast<std::size_t>((width * bitsPerPixel + pad - 1) / pad * pad / 8);
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    const bool msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    image.Width = width;
    image.Height = height;
    image.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = data + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p =
                row + static_cast<std::size_t>(x) * static_cast<std::size_t>(bytes);
            std::uint32_t pixel = 0;
            for (int b = 0; b < bytes; ++b) {
                // Puts the bytes together in the server's order, whatever this machine's own is.
                // With four bytes the first is shifted by 24 if the most significant comes first,
                // otherwise by 0.
                const int shift = msbFirst ? 8 * (bytes - 1 - b) : 8 * b;
                pixel |= std::uint32_t{p[b]} << shift;
            }
            image.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)] = format_.Decode(pixel);
        }
    }
    return image;
}

// Reads the window itself, not the surfaces, so it shows what has been composed so far. X refuses
// this for a window that isn't viewable, and Read then throws.
Image XcbWindow::CaptureClient() const { return Read(window_, ClientWidth(), ClientHeight()); }

void XcbWindow::ConnectionLost() const {
    throw Error("lost the connection to display " + (display_.empty() ? "(unset)" : display_) +
                ": " + ConnectionProblem(xcb_connection_has_error(Conn())));
}

// ---- The event loop -------------------------------------------------------

void XcbWindow::Run(EventHandler& handler) {
    xcb_connection_t* c = Conn();
    handler_ = &handler;
    closing_ = false;
    // The handler loads before the window is mapped, so the surfaces it creates are there when the
    // window first appears.
    handler.Load();
    xcb_map_window(c, window_);
    // Each turn settles the size, composes, flushes, and then either handles one queued event or
    // sleeps. The flush has to come before the sleep, or finished drawing would sit in the buffer
    // while the program waits.
    while (!closing_) {
        ApplyPendingSize();
        Repaint();
        xcb_flush(c);
        if (xcb_connection_has_error(c)) {
            ConnectionLost();
        }
        // Events that arrived while waiting for a reply are already queued and
        // would not wake poll.
        if (Event event{xcb_poll_for_queued_event(c)}) {
            Handle(*event);
            // Goes back to the top rather than on to poll, so that closing_ and a new size are
            // looked at after every event.
            continue;
        }
        WaitForEvents();
    }
    // Whatever the handler changed in its last call still reaches the screen before Run returns.
    Repaint();
    xcb_flush(c);
    handler_ = nullptr;
}

void XcbWindow::WaitForEvents() {
    xcb_connection_t* c = Conn();
    // Remembered so that, after the events have been handled, the slot can be compared with the
    // timer whose descriptor was polled.
    const PeriodicTimer* timer = timer_.Timer();
    std::array<pollfd, 2> fds{};
    fds[0] = {xcb_get_file_descriptor(c), POLLIN, 0};
    std::size_t count = 1;
    if (timer != nullptr) {
        fds[count++] = {timer->Fd(), POLLIN, 0};
    }
    if (poll(fds.data(), count, -1 /* no timeout */) < 0) {
        // A signal interrupted the wait. Run simply comes round again and re-examines its state.
        if (errno == EINTR) {
            return;
        }
        throw Error(std::string("could not wait for events: ") + std::strerror(errno));
    }
    // Any flag counts, not just POLLIN: a hang-up is reported through others, and only reading the
    // connection makes xcb notice that it is broken.
    if (fds[0].revents != 0) {
        while (Event event{xcb_poll_for_event(c)}) {
            Handle(*event);
            Repaint();
            // Leaves the remaining events unread, so the handler isn't called again once closing
            // has been asked for.
            if (closing_) {
                return;
            }
        }
        if (xcb_connection_has_error(c)) {
            ConnectionLost();
        }
    }
    // A new size goes first, so that the tick below already draws into the new layout.
    ApplyPendingSize();
    Repaint();
    // The handler may have let the timer go meanwhile.
    if (count == 2 && (fds[1].revents & POLLIN) != 0 && timer_.Timer() == timer && !closing_ &&
        timer->Expired()) {
        // Expired is asked last in the condition, so a timer that has been replaced isn't touched,
        // and one call stands for all the periods that have passed.
        handler_->Timer();
        Repaint();
    }
}

// The Resize event, when the client size really changed.
void XcbWindow::ApplyPendingSize() {
    if (!pendingSize_) {
        return;
    }
    const auto [width, height] = *pendingSize_;
    // Cleared before the handler is called, so that each reported size is acted on once.
    pendingSize_.reset();
    // The stack returns false when the size is what it already had, as after a mere move of the
    // window, and the handler then hears nothing.
    if (!layers_->Resize(width, height)) {
        return;
    }
    laidOut_ = true;
    handler_->Resize();
}

void XcbWindow::Handle(const xcb_generic_event_t& event) {
    // The top bit only says that another client sent the event.
    switch (event.response_type & 0x7F) {
        // Type 0 marks an error, here one from a request sent unchecked. It is printed and the
        // program carries on.
        case 0: {
            const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
            static_cast<void>(std::fprintf(stderr, "%s: X error %u on request %u.%u\n",
                                           name_.c_str(), error.error_code, error.major_code,
                                           error.minor_code));
            break;
        }
        case XCB_EXPOSE: {
            const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
            if (expose.window == window_) {
                // Only notes the area. The callers of Handle repaint afterwards, so several
                // exposed rectangles need no drawing here.
                layers_->Damage({expose.x, expose.y, expose.width, expose.height});
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            // Acted on once the queue is drained: while the size is being
            // dragged, only the last of a burst of sizes gets laid out.
            const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            if (configure.window == window_) {
                pendingSize_ = {configure.width, configure.height};
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
            if (map.window != window_ || mapped_) {
                break;
            }
            mapped_ = true;
            // A window manager may have given the window another size before showing it, as when
            // it maximises it. Taking that over first means the handler's first layout is for the
            // real size.
            ApplyPendingSize();
            // Reached with laidOut_ unset if the window kept its designed size, since
            // ApplyPendingSize then reports no change. The handler still needs one Resize to lay
            // out its surfaces.
            if (!laidOut_) {
                laidOut_ = true;
                handler_->Resize();
            }
            // Started only after the first layout, so no tick comes before the surfaces have their
            // places.
            timer_.Start();
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            // Another client destroyed the window (as xkill does): there is
            // nothing left to draw in, and every request would fail.
            const auto& destroy = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
            if (destroy.window == window_) {
                throw Error("the window was destroyed by another program");
            }
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            // The message type and the format are checked before data32 is read, because the
            // payload has a meaning only for a known type.
            if (message.window == window_ && message.type == atoms_[kWmProtocols] &&
                message.format == 32 && message.data.data32[0] == atoms_[kWmDeleteWindow]) {
                closing_ = true;
            }
            break;
        }
        default:
            break;
    }
}

// ---- Surfaces, continued --------------------------------------------------

XcbSurface::XcbSurface(XcbWindow& window, Rect bounds, Rgb background, BorderStyle border,
                       bool visible)
    : window_(window),
      layer_{.Bounds = bounds, .Background = background, .Border = border, .Visible = visible} {
    // The image is made before the layer is attached. If the pixmap can't be created, the
    // constructor throws with nothing attached, which matters because the destructor doesn't run
    // for a half-built surface.
    ResizeImage();
    window_.Layers().Attach(layer_);
}

XcbSurface::~XcbSurface() {
    // Detached before the pixmap is freed, so the stack never holds a layer whose image is gone.
    window_.Layers().Detach(layer_);
    if (Pixmap() != XCB_NONE) {
        xcb_free_pixmap(window_.Conn(), Pixmap());
    }
}

void XcbSurface::SetBounds(int left, int top, int width, int height) {
    // The layer must have its new bounds first, because ResizeImage works out the wanted size from
    // them.
    if (window_.Layers().Move(layer_, {left, top, width, height})) {
        ResizeImage();
    }
}

void XcbSurface::SetVisible(bool visible) { window_.Layers().Show(layer_, visible); }

void XcbSurface::BringToFront() { window_.Layers().Raise(layer_); }

// The image keeps what it shows at the same inner coordinates. Work only
// when the size changed.
void XcbSurface::ResizeImage() {
    const auto [width, height] = layer_.WantedImageSize();
    if (width == layer_.ImageWidth && height == layer_.ImageHeight) {
        return;
    }
    // Stays XCB_NONE if the surface has no inner area; drawing is then skipped until it has one
    // again.
    xcb_pixmap_t pixmap = XCB_NONE;
    if (width > 0 && height > 0) {
        // Made while the old pixmap still exists, so that its contents can be copied, and so that
        // a failure leaves the surface as it was.
        pixmap = window_.NewPixmap(width, height);
        // A new pixmap's contents are undefined, so all of it is filled before the old image goes
        // on top.
        window_.FillOn(pixmap, {0, 0, width, height}, layer_.Background);
        if (Pixmap() != XCB_NONE) {
            // Copies the part both sizes share. Going from 300 x 200 to 400 x 150 keeps 300 x 150,
            // and the columns from 300 on show the background.
            window_.CopyArea(
                Pixmap(), pixmap, 0, 0,
                {0, 0, std::min(width, layer_.ImageWidth), std::min(height, layer_.ImageHeight)});
        }
    }
    if (Pixmap() != XCB_NONE) {
        xcb_free_pixmap(window_.Conn(), Pixmap());
    }
    // The handle and the recorded size change together, so DrawCircle and CaptureInner never pair
    // one pixmap with the size of another.
    layer_.Handle = pixmap;
    layer_.ImageResized(width, height);
}

void XcbSurface::DrawCircle(float x, float y, float radius, Rgb colour) {
    if (Pixmap() == XCB_NONE) {
        return;
    }
    const auto circle = PlaceCircle(x, y, radius, layer_.ImageWidth, layer_.ImageHeight);
    // No placement means there is nothing to draw, so neither the image nor the stack is touched.
    if (!circle) {
        return;
    }
    window_.ArcOn(Pixmap(), *circle, colour);
    // Tells the stack which circle changed the image. The drawing above reached only the pixmap,
    // and the window gets it at the next repaint.
    window_.Layers().Drawn(layer_, *circle, colour);
}

Image XcbSurface::CaptureInner() const {
    return window_.Read(Pixmap(), layer_.ImageWidth, layer_.ImageHeight);
}

// Connects to the display. When the server refuses a client, libxcb writes
// the server's reason straight to standard error; it is caught here instead,
// so that the program can say what happened in its own single line.
xcb_connection_t* ConnectQuietly(const std::string& display, int& screen, std::string& refusal) {
    int catcher[2];
    const int saved = dup(STDERR_FILENO);
    // The pipe is read only after xcb_connect has returned. Being non-blocking, it can't stall
    // libxcb if a message fills it, nor this function if nothing was written.
    if (saved < 0 || pipe2(catcher, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (saved >= 0) {
            close(saved);
        }
        // Without a pipe the connection is still tried; libxcb's message then goes to standard
        // error and refusal stays empty.
        return xcb_connect(display.c_str(), &screen);
    }
    // Redirects standard error for the whole process, so it is put back straight after the
    // attempt, whether or not that succeeded.
    dup2(catcher[1], STDERR_FILENO);
    close(catcher[1]);
    xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
    dup2(saved, STDERR_FILENO);
    close(saved);

    std::array<char, 512> text{};
    // Takes at most 512 bytes and drops the rest. With nothing written the length is zero or
    // negative and the loop below doesn't run.
    const ssize_t length = read(catcher[0], text.data(), text.size());
    close(catcher[0]);
    for (ssize_t i = 0; i < length; ++i) {
        const char c = text[static_cast<std::size_t>(i)];
        // Folds the text into one line: a run of line ends becomes one space, so "a", CR, LF, "b"
        // gives "a b". Other control characters are dropped, while bytes from 0x80 up are kept for
        // UTF-8 text.
        if (c == '\n' || c == '\r') {
            if (!refusal.empty() && refusal.back() != ' ') {
                refusal += ' ';
            }
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            refusal += c;
        }
    }
    while (!refusal.empty() && refusal.back() == ' ') {
        refusal.pop_back();
    }
    return connection;
}

}  // namespace

std::unique_ptr<Window> OpenX11Window(const WindowDesign& design) {
    // A server that goes away must end the program with a message, not kill
    // it with SIGPIPE on the next write.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    const std::string display = DisplayName();
    if (display.empty()) {
        throw Error("cannot open display: DISPLAY is not set");
    }
    // Filled in by libxcb from the display name: ":0.1" asks for screen 1, and ":0" leaves it at
    // 0.
    int screen = 0;
    std::string refusal;
    xcb_connection_t* connection = ConnectQuietly(display, screen, refusal);
    // xcb_connect doesn't return null on failure but a connection object in an error state, which
    // still has to be released with xcb_disconnect.
    if (const int error = xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        throw Error("cannot open display " + display + ": " +
                    (refusal.empty() ? ConnectionProblem(error)
                                     : "the server refused the connection (" + refusal + ")"));
    }
    // From here the window owns the connection and closes it, also if its constructor throws.
    return std::make_unique<XcbWindow>(connection, screen, display, design);
}

}  // namespace platform
