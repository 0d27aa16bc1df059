// The window system on Wayland: the window is a wl_surface that libdecor
// decorates (the compositor's own title bar where it offers one, libdecor's
// where it does not), and the drawing surfaces are images in the program's
// own memory. A repaint composes the rectangles that changed from the
// surfaces into a free shared-memory buffer and hands it to the compositor
// with just those rectangles damaged.
//
// Timing: the frame timers are timerfds on CLOCK_MONOTONIC, polled with the
// compositor's socket in one loop on one thread; a timer that expired several
// times while an event was being handled raises one tick. The libwayland and
// libdecor callbacks only take note; the program's handlers run from the loop,
// so that nothing they throw crosses the C libraries.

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
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wayland-client.h>

#include "platform/backends.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/damage_list.h"
#include "platform/wayland/pixel_image.h"
#include "platform/wayland/rect.h"
#include "platform/wayland/shm_pool.h"

namespace platform::wayland {
namespace {

// ---- Settings, with their units ------------------------------------------

constexpr int kBorderPixels = 2;            // width of the sunken border
constexpr double kTwipsPerInch = 1440;      // twips are 1/20 of a point
constexpr double kBaseDpi = 96;             // the density of an output of scale 1
constexpr int kMaxImageSide = 8192;         // pixels; larger surfaces are clipped there
constexpr std::size_t kMaxInkRecords = 32;  // shapes remembered per surface
constexpr std::size_t kMaxTimers = 4;
constexpr std::size_t kMaxCaption = 255;  // bytes of the caption kept; more are cut
constexpr std::size_t kMaxOutputsEntered = 8;

// Colours of the window behind the surfaces and of the sunken border.
constexpr Rgb kFormBackground{240, 240, 240};
constexpr Rgb kBorderOuterDark{160, 160, 160};
constexpr Rgb kBorderInnerDark{105, 105, 105};
constexpr Rgb kBorderOuterLight{255, 255, 255};
constexpr Rgb kBorderInnerLight{227, 227, 227};

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

struct LibdecorDeleter {
    void operator()(libdecor* context) const { libdecor_unref(context); }
};
struct FrameDeleter {
    void operator()(libdecor_frame* frame) const { libdecor_frame_unref(frame); }
};

class WaylandWindow;

// ---- Surfaces -------------------------------------------------------------

class WaylandSurface final : public Surface {
  public:
    WaylandSurface(WaylandWindow& window, Rect bounds, Rgb background, BorderStyle border,
                   bool visible);
    ~WaylandSurface() override;

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void BringToFront() override;
    int InnerWidth() const override { return std::max(0, bounds_.W - 2 * BorderWidth()); }
    int InnerHeight() const override { return std::max(0, bounds_.H - 2 * BorderWidth()); }
    void DrawCircle(float x, float y, float radius, Rgb colour) override;
    Image Capture() const override { return image_.Span().ToImage(); }

    const Rect& Bounds() const { return bounds_; }
    Rect Inner() const {
        return {bounds_.X + BorderWidth(), bounds_.Y + BorderWidth(), InnerWidth(), InnerHeight()};
    }
    // The part of the inner area that has an image behind it.
    Rect Imaged() const { return {Inner().X, Inner().Y, image_.Width(), image_.Height()}; }
    bool Visible() const { return visible_; }
    Rgb Background() const { return background_; }
    BorderStyle Border() const { return border_; }
    const PixelSpan& Pixels() const { return image_.Span(); }
    bool HasImage() const { return image_.Width() > 0 && image_.Height() > 0; }
    // Everything on the surface that is not background lies within these
    // rectangles (window coordinates), unless InkUnknown.
    template <class F>
    void ForEachInk(F&& f) const {
        for (const Circle& c : ink_) {
            f(OnWindow(c));
        }
    }
    bool InkUnknown() const { return inkOverflow_; }

  private:
    int BorderWidth() const { return border_ == BorderStyle::Sunken ? kBorderPixels : 0; }
    Rect OnWindow(const Circle& c) const {
        const Rect inner = Inner();
        const Rect box = c.Bounds();
        return Rect{inner.X + box.X, inner.Y + box.Y, box.W, box.H}.Intersect(inner);
    }
    void Remember(const Circle& c, Rgb colour);
    void ResizeImage();

    WaylandWindow& window_;
    Rect bounds_;
    Rgb background_;
    BorderStyle border_;
    bool visible_;
    PixelImage image_;
    std::vector<Circle> ink_;
    bool inkOverflow_ = false;
};

class WaylandTimer final : public Timer {
  public:
    WaylandTimer(WaylandWindow& window, std::chrono::milliseconds interval);
    ~WaylandTimer() override;
    int Fd() const { return fd_.get(); }
    void Arm() const;

  private:
    WaylandWindow& window_;
    std::chrono::milliseconds interval_;
    FileDescriptor fd_;
};

// ---- The window -----------------------------------------------------------

class WaylandWindow final : public Window {
  public:
    WaylandWindow(std::unique_ptr<Connection> connection, const WindowDesign& design);
    ~WaylandWindow() override;

    int Pixels(int twips) const override {
        return static_cast<int>(std::lround(twips * kBaseDpi * scale_ / kTwipsPerInch));
    }
    void SetCaption(std::string_view text) override;
    int ClientWidth() const override { return client_.W; }
    int ClientHeight() const override { return client_.H; }
    std::unique_ptr<Surface> CreateSurface(const SurfaceDesign& design) override;
    std::unique_ptr<Surface> CopySurface(const Surface& original) override;
    std::unique_ptr<Timer> CreateTimer(std::chrono::milliseconds interval) override;
    void Run(EventHandler& handler) override;
    void Close() override { closing_ = true; }
    Image Capture() const override;
    RepaintStatistics LastRepaint() const override { return lastRepaint_; }

    // For the surfaces and timers.
    void Attach(WaylandSurface* surface) { stack_.push_back(surface); }
    void Detach(WaylandSurface* surface);
    void Raise(WaylandSurface* surface);
    void Damage(Rect r) { damage_.Add(r.Intersect(client_)); }
    void DamageIfSeen(const WaylandSurface* surface, const Rect& r);
    void Attach(WaylandTimer* timer);
    void Detach(WaylandTimer* timer) { std::erase(timers_, timer); }

    // libdecor's and libwayland's callbacks.
    static void Configure(libdecor_frame* frame, libdecor_configuration* configuration, void* data);
    static void CloseRequested(libdecor_frame* frame, void* data);
    static void CommitRequested(libdecor_frame* frame, void* data);
    static void DismissPopup(libdecor_frame* frame, const char* seat, void* data);
    static void LibdecorError(libdecor* context, libdecor_error error, const char* message);
    static void Enter(void* data, wl_surface* surface, wl_output* output);
    static void Leave(void* data, wl_surface* surface, wl_output* output);

  private:
    int CurrentScale() const;
    void ApplyPendingSize();
    void Repaint();
    void Compose(const PixelSpan& target, const Rect& r) const;
    void PaintSurface(const PixelSpan& target, const WaylandSurface& s, const Rect& r) const;
    void DamageDifference(const WaylandSurface& a, const WaylandSurface& b);
    void WaitForEvents();
    void Dispatch();
    void RunTimers(const std::array<pollfd, 1 + kMaxTimers>& fds, std::size_t count);
    void CheckFailures() const;

    std::unique_ptr<Connection> connection_;
    std::string name_;
    Owned<wl_surface> surface_;
    std::unique_ptr<libdecor, LibdecorDeleter> decor_;
    std::unique_ptr<libdecor_frame, FrameDeleter> frame_;
    BufferPool buffers_;
    int scale_ = 1;           // device pixels to the logical pixel
    int committedScale_ = 1;  // as the compositor was last told
    Rect restored_;           // the designed size, in logical pixels
    Rect client_;             // in device pixels
    std::array<char, kMaxCaption + 1> caption_{};
    std::vector<WaylandSurface*> stack_;  // bottom to top
    std::vector<WaylandTimer*> timers_;
    std::vector<wl_output*> entered_;
    DamageList damage_;
    RepaintStatistics lastRepaint_;
    EventHandler* handler_ = nullptr;
    bool configured_ = false;  // the compositor has said how to show the window
    bool laidOut_ = false;
    bool timersArmed_ = false;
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
      name_(design.Class),
      surface_(wl_compositor_create_surface(connection_->Compositor())),
      buffers_(*connection_) {
    stack_.reserve(4);
    timers_.reserve(kMaxTimers);
    entered_.reserve(kMaxOutputsEntered);
    static constexpr wl_surface_listener kSurfaceListener{Enter, Leave};
    wl_surface_add_listener(surface_.get(), &kSurfaceListener, this);

    // Until the compositor says where the window is, the largest scale of
    // all outputs is the best guess.
    scale_ = committedScale_ = CurrentScale();
    restored_ = {
        0, 0,
        std::max(1,
                 static_cast<int>(std::lround(design.ClientWidthTwips * kBaseDpi / kTwipsPerInch))),
        std::max(
            1, static_cast<int>(std::lround(design.ClientHeightTwips * kBaseDpi / kTwipsPerInch)))};
    client_ = {0, 0, restored_.W * scale_, restored_.H * scale_};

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
    const std::string appId(design.Class);
    libdecor_frame_set_app_id(frame_.get(), appId.c_str());
    if (design.Maximised) {
        libdecor_frame_set_maximized(frame_.get());  // before the first commit
    }
    wl_surface_set_buffer_scale(surface_.get(), scale_);
}

WaylandWindow::~WaylandWindow() {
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
    // libdecor 0.1.1 counts its title bar only once it shows: on the first
    // configuration the size includes it, and the window would be too tall
    // for the compositor. Asked again, it leaves the bar out.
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

void WaylandWindow::Enter(void* data, wl_surface*, wl_output* output) {
    auto* self = static_cast<WaylandWindow*>(data);
    if (self->entered_.size() < kMaxOutputsEntered) {
        self->entered_.push_back(output);
    }
    self->connection_->NoteScaleChange();
}

void WaylandWindow::Leave(void* data, wl_surface*, wl_output* output) {
    auto* self = static_cast<WaylandWindow*>(data);
    std::erase(self->entered_, output);
    self->connection_->NoteScaleChange();
}

// Pixels of the simulation are pixels of the screen: on outputs of
// different scales, those of the largest.
int WaylandWindow::CurrentScale() const {
    if (entered_.empty()) {
        return connection_->LargestScale();
    }
    int scale = 1;
    for (const wl_output* output : entered_) {
        scale = std::max(scale, connection_->ScaleOf(output));
    }
    return scale;
}

void WaylandWindow::SetCaption(std::string_view text) {
    // libdecor wants a C string; the copy is cut at a character boundary.
    std::size_t length = std::min(text.size(), kMaxCaption);
    while (length < text.size() && length > 0 &&
           (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::copy_n(text.data(), length, caption_.data());
    caption_[length] = '\0';
    libdecor_frame_set_title(frame_.get(), caption_.data());
}

std::unique_ptr<Surface> WaylandWindow::CreateSurface(const SurfaceDesign& design) {
    const Rect bounds{Pixels(design.LeftTwips), Pixels(design.TopTwips), Pixels(design.WidthTwips),
                      Pixels(design.HeightTwips)};
    return std::make_unique<WaylandSurface>(*this, bounds, design.Background, design.Border, true);
}

std::unique_ptr<Surface> WaylandWindow::CopySurface(const Surface& original) {
    const auto& from = dynamic_cast<const WaylandSurface&>(original);
    return std::make_unique<WaylandSurface>(*this, from.Bounds(), from.Background(), from.Border(),
                                            false);
}

std::unique_ptr<Timer> WaylandWindow::CreateTimer(std::chrono::milliseconds interval) {
    if (timers_.size() == kMaxTimers) {
        throw Error("could not create timer: too many timers");
    }
    return std::make_unique<WaylandTimer>(*this, interval);
}

void WaylandWindow::Attach(WaylandTimer* timer) {
    if (timersArmed_) {
        timer->Arm();  // may throw: the timer is not listed until it runs
    }
    timers_.push_back(timer);
}

void WaylandWindow::Detach(WaylandSurface* surface) {
    std::erase(stack_, surface);
    if (surface->Visible()) {
        Damage(surface->Bounds());
    }
}

void WaylandWindow::Raise(WaylandSurface* surface) {
    const auto at = std::find(stack_.begin(), stack_.end(), surface);
    if (at == stack_.end() || at + 1 == stack_.end()) {
        return;
    }
    if (surface->Visible()) {
        for (auto above = at + 1; above != stack_.end(); ++above) {
            if ((*above)->Visible()) {
                DamageDifference(*surface, **above);
            }
        }
    }
    std::rotate(at, at + 1, stack_.end());
}

// Where two overlapping surfaces can show something different. Laid out alike
// with the same background, they differ only where either has been drawn on.
void WaylandWindow::DamageDifference(const WaylandSurface& a, const WaylandSurface& b) {
    const Rect overlap = a.Bounds().Intersect(b.Bounds());
    if (overlap.Empty()) {
        return;
    }
    const bool alike = a.Bounds() == b.Bounds() && a.Background() == b.Background() &&
                       a.Border() == b.Border() && a.HasImage() && b.HasImage();
    if (!alike || a.InkUnknown() || b.InkUnknown()) {
        Damage(overlap);
        return;
    }
    const auto damage = [&](const Rect& r) { Damage(r.Intersect(overlap)); };
    a.ForEachInk(damage);
    b.ForEachInk(damage);
}

void WaylandWindow::DamageIfSeen(const WaylandSurface* surface, const Rect& r) {
    if (!surface->Visible() || r.Empty()) {
        return;
    }
    const auto at = std::find(stack_.begin(), stack_.end(), surface);
    for (auto above = at == stack_.end() ? at : at + 1; above != stack_.end(); ++above) {
        if ((*above)->Visible() && (*above)->Bounds().Contains(r)) {
            return;  // hidden behind a surface above
        }
    }
    Damage(r);
}

Image WaylandWindow::Capture() const {
    const Buffer* latest = buffers_.Latest();
    if (latest != nullptr && latest->Pixels.Width == client_.W &&
        latest->Pixels.Height == client_.H) {
        return latest->Pixels.ToImage();
    }
    // Nothing shown at this size yet: what it will show.
    PixelImage image;
    image.Resize(client_.W, client_.H, Encode(kFormBackground));
    Compose(image.Span(), client_);
    return image.Span().ToImage();
}

// ---- Composition ----------------------------------------------------------

// Composes what changed into a buffer that the compositor does not hold,
// after what that buffer missed while it was held, and hands it over with
// only the changes damaged. When the compositor holds every buffer, the
// changes wait for the next repaint.
void WaylandWindow::Repaint() {
    if (!configured_ || damage_.Empty()) {
        return;
    }
    Buffer* buffer = buffers_.Acquire(client_.W, client_.H);
    if (buffer == nullptr) {
        return;
    }
    if (buffer->Blank) {
        Compose(buffer->Pixels, client_);
    } else {
        for (const Rect& r : buffer->Missed) {
            Compose(buffer->Pixels, r.Intersect(client_));
        }
    }
    RepaintStatistics statistics;
    wl_surface* surface = surface_.get();
    for (const Rect& r : damage_) {
        Compose(buffer->Pixels, r);
        wl_surface_damage_buffer(surface, r.X, r.Y, r.W, r.H);
        ++statistics.Rectangles;
        statistics.Pixels += r.Area();
    }
    if (committedScale_ != scale_) {
        wl_surface_set_buffer_scale(surface, scale_);
        committedScale_ = scale_;
    }
    wl_surface_attach(surface, buffer->Proxy.get(), 0, 0);
    wl_surface_commit(surface);
    buffers_.Submitted(*buffer, damage_);
    damage_.Clear();
    lastRepaint_ = statistics;
}

// Paints one rectangle from the surfaces, bottom to top, starting at the
// highest surface that covers it whole: in the usual case a single copy from
// the front surface's image.
void WaylandWindow::Compose(const PixelSpan& target, const Rect& r) const {
    std::size_t first = stack_.size();
    while (first > 0) {
        const WaylandSurface& s = *stack_[first - 1];
        if (s.Visible() && s.Bounds().Contains(r)) {
            break;
        }
        --first;
    }
    if (first == 0) {
        target.Fill(r, Encode(kFormBackground));
    } else {
        --first;
    }
    for (std::size_t k = first; k < stack_.size(); ++k) {
        if (stack_[k]->Visible()) {
            PaintSurface(target, *stack_[k], r);
        }
    }
}

void WaylandWindow::PaintSurface(const PixelSpan& target, const WaylandSurface& s,
                                 const Rect& r) const {
    const Rect b = s.Bounds();
    if (b.Intersect(r).Empty()) {
        return;
    }
    if (s.Border() == BorderStyle::Sunken) {
        // Two rings, each darker at the top and left, lighter at the bottom
        // and right; the light sides own the corners they share.
        const std::pair<Rect, Rgb> pieces[] = {
            {{b.X, b.Y, b.W - 1, 1}, kBorderOuterDark},
            {{b.X, b.Y, 1, b.H - 1}, kBorderOuterDark},
            {{b.X + 1, b.Y + 1, b.W - 3, 1}, kBorderInnerDark},
            {{b.X + 1, b.Y + 1, 1, b.H - 3}, kBorderInnerDark},
            {{b.X, b.Bottom() - 1, b.W, 1}, kBorderOuterLight},
            {{b.Right() - 1, b.Y, 1, b.H}, kBorderOuterLight},
            {{b.X + 1, b.Bottom() - 2, b.W - 2, 1}, kBorderInnerLight},
            {{b.Right() - 2, b.Y + 1, 1, b.H - 2}, kBorderInnerLight},
        };
        for (const auto& [piece, colour] : pieces) {
            target.Fill(piece.Intersect(r).Intersect(b), Encode(colour));
        }
    }
    const Rect inner = s.Inner().Intersect(r);
    if (inner.Empty()) {
        return;
    }
    // Beyond the image (a surface larger than kMaxImageSide) lies background.
    const Rect image = s.Imaged();
    const Rect imaged = image.Intersect(inner);
    target.Fill(
        Rect{image.Right(), inner.Y, inner.Right() - image.Right(), inner.H}.Intersect(inner),
        Encode(s.Background()));
    target.Fill(Rect{inner.X, image.Bottom(), std::min(inner.Right(), image.Right()) - inner.X,
                     inner.Bottom() - image.Bottom()}
                    .Intersect(inner),
                Encode(s.Background()));
    if (!imaged.Empty()) {
        target.Copy(s.Pixels(), imaged.X - s.Inner().X, imaged.Y - s.Inner().Y, imaged);
    }
}

// ---- The event loop -------------------------------------------------------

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
        WaitForEvents();
    }
    Repaint();
    connection_->Flush();
    handler_ = nullptr;
}

// Reads what the compositor sent, if anything, and handles it; then the
// timers that fell due.
void WaylandWindow::WaitForEvents() {
    wl_display* display = connection_->Display();
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) {
            connection_->Lost();
        }
    }
    try {
        connection_->Flush();
    } catch (...) {
        wl_display_cancel_read(display);
        throw;
    }
    std::array<pollfd, 1 + kMaxTimers> fds{};
    fds[0] = {wl_display_get_fd(display), POLLIN, 0};
    std::size_t count = 1;
    for (const WaylandTimer* timer : timers_) {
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
    if (closing_) {
        return;
    }
    ApplyPendingSize();
    Repaint();
    RunTimers(fds, count);
}

void WaylandWindow::Dispatch() {
    if (wl_display_dispatch_pending(connection_->Display()) < 0) {
        connection_->Lost();
    }
    CheckFailures();
    if (connection_->TakeScaleChange()) {
        const int scale = CurrentScale();
        if (scale != scale_) {
            scale_ = scale;
            if (!pendingSize_) {
                pendingSize_ = {client_.W / committedScale_, client_.H / committedScale_};
            }
        }
    }
}

// The Resize event, when the client size really changed; the first one
// when the window is first shown. The timers start then.
void WaylandWindow::ApplyPendingSize() {
    if (!pendingSize_) {
        return;
    }
    const auto [width, height] = *pendingSize_;
    pendingSize_.reset();
    const Rect client{0, 0, width * scale_, height * scale_};
    if (client == client_ && laidOut_) {
        return;
    }
    client_ = client;
    Damage(client_);
    laidOut_ = true;
    handler_->Resize();
    if (!timersArmed_) {
        timersArmed_ = true;
        for (const WaylandTimer* timer : timers_) {
            timer->Arm();
        }
    }
}

void WaylandWindow::RunTimers(const std::array<pollfd, 1 + kMaxTimers>& fds, std::size_t count) {
    for (std::size_t i = 1; i < count && !closing_; ++i) {
        if ((fds[i].revents & POLLIN) == 0) {
            continue;
        }
        std::uint64_t expirations = 0;
        if (read(fds[i].fd, &expirations, sizeof expirations) != sizeof expirations) {
            continue;  // raced with a re-arm; nothing due
        }
        handler_->Timer();
        Repaint();
    }
}

// ---- Surfaces, continued --------------------------------------------------

WaylandSurface::WaylandSurface(WaylandWindow& window, Rect bounds, Rgb background,
                               BorderStyle border, bool visible)
    : window_(window),
      bounds_(bounds),
      background_(background),
      border_(border),
      visible_(visible) {
    ink_.reserve(kMaxInkRecords);
    ResizeImage();
    window_.Attach(this);
    if (visible_) {
        window_.Damage(bounds_);
    }
}

WaylandSurface::~WaylandSurface() { window_.Detach(this); }

void WaylandSurface::SetBounds(int left, int top, int width, int height) {
    const Rect bounds{left, top, std::max(0, width), std::max(0, height)};
    if (bounds == bounds_) {
        return;
    }
    if (visible_) {
        window_.Damage(bounds_);
    }
    bounds_ = bounds;
    ResizeImage();
    if (visible_) {
        window_.Damage(bounds_);
    }
}

void WaylandSurface::SetVisible(bool visible) {
    if (visible == visible_) {
        return;
    }
    visible_ = visible;
    window_.Damage(bounds_);
}

void WaylandSurface::BringToFront() { window_.Raise(this); }

// The image follows the inner size up to kMaxImageSide a side, keeping what
// it shows at the same inner coordinates.
void WaylandSurface::ResizeImage() {
    const int width = std::min(InnerWidth(), kMaxImageSide);
    const int height = std::min(InnerHeight(), kMaxImageSide);
    if (width == image_.Width() && height == image_.Height()) {
        return;
    }
    if (!HasImage()) {
        ink_.clear();  // nothing survives an empty image
        inkOverflow_ = false;
    }
    image_.Resize(width, height, Encode(background_));
    // Shapes cut off whole are gone, and their records with them; kept,
    // they would pile up until the surface counted as different everywhere.
    const Rect all = image_.Span().Bounds();
    std::erase_if(ink_, [&](const Circle& c) { return c.Bounds().Intersect(all).Empty(); });
}

void WaylandSurface::DrawCircle(float x, float y, float radius, Rgb colour) {
    if (!HasImage()) {
        return;
    }
    const std::optional<Circle> circle = PlaceCircle(x, y, radius, image_.Width(), image_.Height());
    if (!circle) {
        return;
    }
    image_.Span().DrawCircle(*circle, Encode(colour));
    Remember(*circle, colour);
    window_.DamageIfSeen(this, OnWindow(*circle));
}

// Keeps the record of where the surface is not background. Drawing the same
// shape in the background colour resets exactly its pixels, so its record
// goes; pixels of other shapes it crossed become background too, and their
// records only overstate.
void WaylandSurface::Remember(const Circle& c, Rgb colour) {
    const auto known = std::find(ink_.begin(), ink_.end(), c);
    if (colour == background_) {
        if (known != ink_.end()) {
            ink_.erase(known);
        }
        return;
    }
    if (known != ink_.end()) {
        return;
    }
    if (ink_.size() == kMaxInkRecords) {
        inkOverflow_ = true;  // from now on the surface may differ anywhere
        return;
    }
    ink_.push_back(c);
}

// ---- Timers ---------------------------------------------------------------

WaylandTimer::WaylandTimer(WaylandWindow& window, std::chrono::milliseconds interval)
    : window_(window),
      interval_(interval),
      fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (fd_.get() < 0) {
        throw Error(std::string("could not create timer: ") + std::strerror(errno));
    }
    window_.Attach(this);
}

WaylandTimer::~WaylandTimer() { window_.Detach(this); }

void WaylandTimer::Arm() const {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(interval_);
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(interval_ - seconds);
    timespec period{};
    period.tv_sec = static_cast<time_t>(seconds.count());
    period.tv_nsec = static_cast<long>(nanoseconds.count());
    const itimerspec spec{period, period};
    if (timerfd_settime(fd_.get(), 0, &spec, nullptr) != 0) {
        throw Error(std::string("could not start timer: ") + std::strerror(errno));
    }
}

}  // namespace

}  // namespace platform::wayland

namespace platform {

std::unique_ptr<Window> OpenWaylandWindow(const WindowDesign& design, std::string& problem) {
    // A compositor that goes away must end the program with a message, not
    // kill it with SIGPIPE on the next write.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    auto connection = wayland::Connection::Open(problem);
    if (!connection) {
        return nullptr;
    }
    return std::make_unique<wayland::WaylandWindow>(std::move(connection), design);
}

}  // namespace platform
