// The minimal frame's loop is shaped like the program's own: one poll on the
// connection and the timer, the events dispatched, the timer read, and a
// commit when the compositor has answered the last frame callback. Two
// buffers take turns, as the compositor holds the one committed last until
// the next commit; only the pixel at the origin ever changes, so a buffer
// drawn whole each time is exact with one pixel damaged.
#include "bench/display/minimal_wayland_frame.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xdg-shell-client-protocol.h>

#include "platform/file_descriptor.h"

namespace bench {
namespace {

// Shows a tiny window on the default compositor and changes one pixel of it per timer tick. The
// Client constructor does the whole handshake, up to the first commit; Run then alternates Wait,
// the caller's function and Tick. Whether a tick leads to a commit at once depends on shared
// state: Changed marks a pixel not yet shown, Callback a frame answer still due, and Busy a buffer
// the compositor holds. The listeners update that state from inside the dispatch calls, on the
// thread that makes them, so no locking is involved.
constexpr std::chrono::nanoseconds kInterval = std::chrono::milliseconds(10);
constexpr int kSide = 8;  // pixels of the window
constexpr int kStride = kSide * 4;
constexpr std::size_t kBufferPixels = static_cast<std::size_t>(kSide) * kSide;
// With 8 by 8 pixels of 4 bytes, a row takes 32 bytes, a buffer 256 and the shared mapping of two
// buffers 512.
constexpr std::size_t kBufferBytes = kBufferPixels * 4;
constexpr std::size_t kBuffers = 2;
constexpr std::uint32_t kBlack = 0xff000000;
constexpr std::uint32_t kWhite = 0xffffffff;

// A Wayland object, or anything else made, released with its own function.
template <auto Release>
struct Releaser {
    // The pointer type is deduced, so the same template serves the Wayland objects and the void*
    // of the mapping. unique_ptr does not call it for null.
    template <class T>
    void operator()(T* object) const {
        Release(object);
    }
};
template <class T, auto Release>
using Owned = std::unique_ptr<T, Releaser<Release>>;

void Unmap(void* memory) { munmap(memory, kBufferBytes * kBuffers); }

// libwayland's dispatch and roundtrip calls return -1 on failure and otherwise a count of events,
// so 0 is a normal result.
void Dispatched(int result) {
    if (result < 0) {
        throw std::runtime_error("lost the Wayland compositor");
    }
}

}  // namespace

struct MinimalWaylandFrame::Client {
    struct Slot {
        Owned<wl_buffer, wl_buffer_destroy> Buffer;
        std::uint32_t* Pixels = nullptr;
        // Set at the commit and cleared by the release event; in between the compositor may read
        // the pixels, so they must not be written.
        bool Busy = false;
    };

    Client();
    void MakeBuffers();
    void Tick();
    void Commit();
    // Waits for events or the timer, and handles the events.
    void Wait(std::array<pollfd, 2>& fds);

    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
    static void Ping(void*, xdg_wm_base* base, std::uint32_t serial) {
        xdg_wm_base_pong(base, serial);
    }
    // The acknowledgement must go out before the first buffer is committed; the constructor waits
    // for Configured for that reason.
    static void Configure(void* data, xdg_surface* surface, std::uint32_t serial) {
        xdg_surface_ack_configure(surface, serial);
        static_cast<Client*>(data)->Configured = true;
    }
    static void ToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
    static void Close(void*, xdg_toplevel*) {}
    static void Bounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
    static void Capabilities(void*, xdg_toplevel*, wl_array*) {}
    // The data here is the slot given to wl_buffer_add_listener, not the client as in the other
    // listeners.
    static void Release(void* data, wl_buffer*) { static_cast<Slot*>(data)->Busy = false; }
    static void Done(void* data, wl_callback*, std::uint32_t);

    // In the order they are made; released the other way round.
    Owned<wl_display, wl_display_disconnect> Display;
    Owned<wl_registry, wl_registry_destroy> Registry;
    Owned<wl_compositor, wl_compositor_destroy> Compositor;
    Owned<wl_shm, wl_shm_destroy> Shm;
    Owned<xdg_wm_base, xdg_wm_base_destroy> WmBase;
    Owned<void, Unmap> Memory;
    std::array<Slot, kBuffers> Slots{};
    Owned<wl_surface, wl_surface_destroy> Surface;
    Owned<xdg_surface, xdg_surface_destroy> XdgSurface;
    Owned<xdg_toplevel, xdg_toplevel_destroy> Toplevel;
    Owned<wl_callback, wl_callback_destroy> Callback;  // asked for, not answered yet
    platform::FileDescriptor Timer{timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)};
    bool Configured = false;
    bool Changed = false;  // since the last commit
    std::uint32_t Shade = kBlack;
};

namespace {
using C = MinimalWaylandFrame::Client;
const wl_registry_listener kRegistry{C::Global, C::GlobalRemove};
const xdg_wm_base_listener kWmBase{C::Ping};
const xdg_surface_listener kXdgSurface{C::Configure};
// Global binds xdg_wm_base at version 1, and the bounds and capabilities events belong to later
// versions; their empty handlers just complete the table.
const xdg_toplevel_listener kToplevel{C::ToplevelConfigure, C::Close, C::Bounds, C::Capabilities};
const wl_buffer_listener kBuffer{C::Release};
const wl_callback_listener kFrame{C::Done};
}  // namespace

void MinimalWaylandFrame::Client::Global(void* data, wl_registry* registry, std::uint32_t name,
                                         const char* interface, std::uint32_t) {
    auto* self = static_cast<Client*>(data);
    const std::string_view kind(interface);
    if (kind == wl_compositor_interface.name) {
        // Version 4 is the first whose surfaces accept wl_surface_damage_buffer, which Commit
        // uses.
        self->Compositor.reset(static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4)));
    } else if (kind == wl_shm_interface.name) {
        self->Shm.reset(
            static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1)));
    } else if (kind == xdg_wm_base_interface.name) {
        self->WmBase.reset(
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1)));
    }
}

void MinimalWaylandFrame::Client::Done(void* data, wl_callback*, std::uint32_t) {
    auto* self = static_cast<Client*>(data);
    // A frame callback fires once. It is dropped before Commit, which stores a new one; if Commit
    // finds no free buffer, Callback stays empty and the next Tick tries again.
    self->Callback.reset();
    if (self->Changed) {
        self->Commit();
    }
}

MinimalWaylandFrame::Client::Client() : Display(wl_display_connect(nullptr)) {
    if (!Display) {
        throw std::runtime_error("cannot connect to the Wayland compositor");
    }
    if (Timer.Get() < 0) {
        throw std::runtime_error("cannot create a timer");
    }
    Registry.reset(wl_display_get_registry(Display.get()));
    wl_registry_add_listener(Registry.get(), &kRegistry, this);
    // The roundtrip returns only after the compositor has announced its globals, so the three
    // pointers checked next have been set by then if they ever will be.
    Dispatched(wl_display_roundtrip(Display.get()));
    if (!Compositor || !Shm || !WmBase) {
        throw std::runtime_error("the compositor lacks wl_compositor, wl_shm or xdg_wm_base");
    }
    xdg_wm_base_add_listener(WmBase.get(), &kWmBase, this);
    MakeBuffers();
    Surface.reset(wl_compositor_create_surface(Compositor.get()));
    XdgSurface.reset(xdg_wm_base_get_xdg_surface(WmBase.get(), Surface.get()));
    xdg_surface_add_listener(XdgSurface.get(), &kXdgSurface, this);
    Toplevel.reset(xdg_surface_get_toplevel(XdgSurface.get()));
    xdg_toplevel_add_listener(Toplevel.get(), &kToplevel, this);
    xdg_toplevel_set_title(Toplevel.get(), "minimal frame");
    // This commit carries no buffer: it asks for the first configure event, and attaching a buffer
    // before that event is a protocol error.
    wl_surface_commit(Surface.get());
    while (!Configured) {
        Dispatched(wl_display_dispatch(Display.get()));
    }
    Changed = true;
    Commit();  // maps the window
    Dispatched(wl_display_roundtrip(Display.get()));
}

void MinimalWaylandFrame::Client::MakeBuffers() {
    const platform::FileDescriptor fd(memfd_create("gravity-bench-minimal-frame", MFD_CLOEXEC));
    const std::size_t bytes = kBufferBytes * kBuffers;
    if (fd.Get() < 0 || ftruncate(fd.Get(), static_cast<off_t>(bytes)) != 0) {
        throw std::runtime_error("cannot make the minimal frame's shared memory");
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0);
    if (memory == MAP_FAILED) {
        throw std::runtime_error("cannot map the minimal frame's shared memory");
    }
    Memory.reset(memory);
    const Owned<wl_shm_pool, wl_shm_pool_destroy> pool(
        wl_shm_create_pool(Shm.get(), fd.Get(), static_cast<std::int32_t>(bytes)));
    for (std::size_t i = 0; i < kBuffers; ++i) {
        Slot& slot = Slots[i];
        slot.Buffer.reset(wl_shm_pool_create_buffer(pool.get(),
                                                    static_cast<std::int32_t>(i * kBufferBytes),
                                                    kSide, kSide, kStride, WL_SHM_FORMAT_XRGB8888));
        slot.Pixels = static_cast<std::uint32_t*>(memory) + i * kBufferPixels;
        wl_buffer_add_listener(slot.Buffer.get(), &kBuffer, &slot);
    }
}

// The pixel changes now; the compositor sees it at the next frame callback,
// or at once when none is outstanding.
void MinimalWaylandFrame::Client::Tick() {
    // Two ticks before one commit bring the shade back to where it was, yet Changed stays set and
    // a commit still follows.
    Shade = Shade == kBlack ? kWhite : kBlack;
    Changed = true;
    if (!Callback) {
        Commit();
    }
}

// Into a buffer the compositor has released; none free: the change waits
// for the next frame callback.
void MinimalWaylandFrame::Client::Commit() {
    for (Slot& slot : Slots) {
        if (slot.Busy) {
            continue;
        }
        std::fill_n(slot.Pixels, kBufferPixels, kBlack);
        slot.Pixels[0] = Shade;
        wl_surface_attach(Surface.get(), slot.Buffer.get(), 0, 0);
        wl_surface_damage_buffer(Surface.get(), 0, 0, 1, 1);
        // The callback request is part of the surface's pending state, so it has to come before
        // the commit it is meant to report on.
        Callback.reset(wl_surface_frame(Surface.get()));
        wl_callback_add_listener(Callback.get(), &kFrame, this);
        wl_surface_commit(Surface.get());
        slot.Busy = true;
        Changed = false;
        return;
    }
}

void MinimalWaylandFrame::Client::Wait(std::array<pollfd, 2>& fds) {
    wl_display* display = Display.get();
    // Preparing to read fails while events are still queued, so these are handled first; otherwise
    // poll could sleep on events that have already arrived.
    while (wl_display_prepare_read(display) != 0) {
        Dispatched(wl_display_dispatch_pending(display));
    }
    // Requests sit in a buffer on this side until flushed; sleeping without this could mean
    // waiting for an answer to something never sent.
    wl_display_flush(display);
    // A signal can interrupt the poll. The prepared read must then be cancelled, as each
    // successful prepare needs exactly one read or cancel.
    if (poll(fds.data(), fds.size(), -1) < 0) {
        wl_display_cancel_read(display);
        return;
    }
    // Any condition counts, not just POLLIN, so a hang-up also reaches the read, whose failure
    // Dispatched turns into an exception.
    if (fds[0].revents != 0) {
        Dispatched(wl_display_read_events(display));
    } else {
        wl_display_cancel_read(display);
    }
    Dispatched(wl_display_dispatch_pending(display));
}

MinimalWaylandFrame::MinimalWaylandFrame() : client_(std::make_unique<Client>()) {}

MinimalWaylandFrame::~MinimalWaylandFrame() = default;

void MinimalWaylandFrame::Run(int frames, const std::function<void(int)>& beforeFrame) {
    Client& c = *client_;
    const int timer = c.Timer.Get();
    const itimerspec ticks{{0, kInterval.count()}, {0, kInterval.count()}};
    timerfd_settime(timer, 0, &ticks, nullptr);
    std::array<pollfd, 2> fds{
        {{wl_display_get_fd(c.Display.get()), POLLIN, 0}, {timer, POLLIN, 0}}};
    for (int frame = 0; frame <= frames;) {
        c.Wait(fds);
        std::uint64_t expirations = 0;
        if ((fds[1].revents & POLLIN) == 0 ||
            read(timer, &expirations, sizeof expirations) != sizeof expirations) {
            continue;
        }
        beforeFrame(frame);
        if (frame++ == frames) {
            break;
        }
        c.Tick();
        wl_display_flush(c.Display.get());
    }
    const itimerspec stop{};
    timerfd_settime(timer, 0, &stop, nullptr);
}

}  // namespace bench
