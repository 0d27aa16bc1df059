// Connecting to the compositor, binding its globals and following its outputs' scales.
#include "platform/wayland/protocol/connection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <poll.h>
#include <string_view>

#include "platform/wayland/images/device_scale.h"
#include "platform/window_system.h"

namespace platform::wayland {
namespace {

// Versions bound: wl_compositor 4 has damage_buffer; wl_output 2 has the
// scale (needed), 3 the release request (used where offered); xdg_wm_base 2
// has the tiled states, and the program reads no event later ones add.
constexpr std::uint32_t kCompositorVersion = 4;
constexpr std::uint32_t kOutputVersion = 3;
constexpr std::uint32_t kShellVersion = 2;
// xdg-output 3 ends its events with wl_output's done; older ones with their own.
constexpr std::uint32_t kXdgOutputVersion = 3;
// How long the last round trip, as the window closes, may wait: a stuck
// compositor must not keep the program from ending.
constexpr std::chrono::seconds kLastAnswer{2};

std::string SocketName() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name != nullptr && *name != '\0' ? name : "wayland-0";
}

void OutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, const char*, const char*, std::int32_t) {}
void OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                std::int32_t height, std::int32_t) {
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        auto& pending = static_cast<Output*>(data)->Pending;
        pending.ModeWidth = width;
        pending.ModeHeight = height;
    }
}
void OutputDone(void* data, wl_output*) {
    auto* output = static_cast<Output*>(data);
    output->Owner->OutputDone(*output);
}
void OutputScale(void* data, wl_output*, std::int32_t factor) {
    static_cast<Output*>(data)->Pending.WholeScale =
        std::clamp(factor, kMinWholeScale, kMaxWholeScale);
}
void OutputName(void*, wl_output*, const char*) {}
void OutputDescription(void*, wl_output*, const char*) {}

constexpr wl_output_listener kOutputListener{OutputGeometry, OutputMode, OutputDone,
                                             OutputScale,    OutputName, OutputDescription};

void LogicalPosition(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void LogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    auto& pending = static_cast<Output*>(data)->Pending;
    pending.LogicalWidth = width;
    pending.LogicalHeight = height;
}
// Before version 3 xdg-output ends its own events; since, wl_output's done does.
void LogicalDone(void* data, zxdg_output_v1*) {
    auto* output = static_cast<Output*>(data);
    output->Owner->OutputDone(*output);
}
void LogicalName(void*, zxdg_output_v1*, const char*) {}
void LogicalDescription(void*, zxdg_output_v1*, const char*) {}

constexpr zxdg_output_v1_listener kLogicalListener{LogicalPosition, LogicalSize, LogicalDone,
                                                   LogicalName, LogicalDescription};

template <class T>
void Bind(Owned<T>& proxy, wl_registry* registry, std::uint32_t name, const wl_interface& interface,
          std::uint32_t version) {
    proxy.reset(static_cast<T*>(wl_registry_bind(registry, name, &interface, version)));
}

// A compositor pings to tell a window that hangs from one that is busy.
void Ping(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }
constexpr xdg_wm_base_listener kShellListener{Ping};

}  // namespace

std::unique_ptr<Connection> Connection::Open(std::string& problem) {
    const LibraryLog log;  // for a refusal; the connection keeps its own
    LibraryLog::Forget();
    const std::string name = SocketName();
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        const char* set = std::getenv("WAYLAND_DISPLAY");
        if (set == nullptr || *set == '\0') {
            problem = "no Wayland compositor (WAYLAND_DISPLAY is not set)";
        } else {
            problem = "no Wayland compositor at " + name + " (" +
                      (LibraryLog::Last().empty() ? std::string(std::strerror(errno))
                                                  : LibraryLog::Last()) +
                      ")";
        }
        return nullptr;
    }
    std::unique_ptr<Connection> connection(new Connection(display, name));
    // Until the window is shown, a compositor that stops answering is as
    // good as none, whichever round trip it leaves: each has the deadline.
    connection->RoundtripWithin(kFirstAnswerWithin);  // the globals
    connection->RoundtripWithin(kFirstAnswerWithin);  // the outputs' scales
    if (!connection->compositor_) {
        throw Error("the Wayland compositor at " + name + " lacks wl_compositor version " +
                    std::to_string(kCompositorVersion));
    }
    if (!connection->shm_) {
        throw Error("the Wayland compositor at " + name + " lacks wl_shm");
    }
    if (!connection->shell_) {
        throw Error("the Wayland compositor at " + name + " lacks xdg_wm_base version " +
                    std::to_string(kShellVersion));
    }
    return connection;
}

Connection::Connection(wl_display* display, std::string name)
    : display_(display), name_(std::move(name)), registry_(wl_display_get_registry(display)) {
    static constexpr wl_registry_listener kListener{Global, GlobalRemove};
    wl_registry_add_listener(registry_.get(), &kListener, this);
}

void Connection::Global(void* data, wl_registry* registry, std::uint32_t name,
                        const char* interface, std::uint32_t version) {
    auto* self = static_cast<Connection*>(data);
    const std::string_view which(interface);
    if (which == wl_compositor_interface.name && version >= kCompositorVersion) {
        Bind(self->compositor_, registry, name, wl_compositor_interface, kCompositorVersion);
    } else if (which == wl_shm_interface.name) {
        Bind(self->shm_, registry, name, wl_shm_interface, 1);
    } else if (which == xdg_wm_base_interface.name && version >= kShellVersion) {
        Bind(self->shell_, registry, name, xdg_wm_base_interface, kShellVersion);
        xdg_wm_base_add_listener(self->shell_.get(), &kShellListener, nullptr);
    } else if (which == wl_subcompositor_interface.name) {
        Bind(self->subcompositor_, registry, name, wl_subcompositor_interface, 1);
    } else if (which == zxdg_decoration_manager_v1_interface.name) {
        Bind(self->decorations_, registry, name, zxdg_decoration_manager_v1_interface, 1);
    } else if (which == wl_seat_interface.name) {
        self->seats_.Add(registry, name, version);
    } else if (which == wl_output_interface.name && version >= 2) {
        self->AddOutput(name, std::min(version, kOutputVersion));
    } else if (which == wp_viewporter_interface.name) {
        Bind(self->viewporter_, registry, name, wp_viewporter_interface, 1);
    } else if (which == wp_fractional_scale_manager_v1_interface.name) {
        Bind(self->fractionalScale_, registry, name, wp_fractional_scale_manager_v1_interface, 1);
    } else if (which == zxdg_output_manager_v1_interface.name) {
        Bind(self->xdgOutputs_, registry, name, zxdg_output_manager_v1_interface,
             std::min(version, kXdgOutputVersion));
        for (const auto& output : self->outputs_) {
            self->FollowLogicalSize(*output);
        }
    }
}

void Connection::GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto* self = static_cast<Connection*>(data);
    const auto gone = std::erase_if(self->outputs_, [&](const auto& o) { return o->Name == name; });
    if (gone > 0) {
        ++self->outputGeneration_;
    } else {
        self->seats_.Remove(name);
    }
}

void Connection::AddOutput(std::uint32_t name, std::uint32_t version) {
    auto output = std::make_unique<Output>();
    output->Owner = this;
    output->Name = name;
    Bind(output->Proxy, registry_.get(), name, wl_output_interface, version);
    wl_output_add_listener(output->Proxy.get(), &kOutputListener, output.get());
    FollowLogicalSize(*output);
    outputs_.push_back(std::move(output));
}

void Connection::FollowLogicalSize(Output& output) {
    if (xdgOutputs_ && !output.Logical) {
        output.Logical.reset(
            zxdg_output_manager_v1_get_xdg_output(xdgOutputs_.get(), output.Proxy.get()));
        zxdg_output_v1_add_listener(output.Logical.get(), &kLogicalListener, &output);
    }
}

void Connection::OutputDone(Output& output) {
    if (output.State != output.Pending) {
        output.State = output.Pending;
        ++outputGeneration_;
    }
}

// The mode over the logical size only where it can be shown (a viewport)
// and the compositor has no better way to say it: a whole scale is the
// output's own, as it says it.
int Connection::ScaleIn120ths(const Output& output) const {
    const OutputState& s = output.State;
    const int whole = s.WholeScale * kScaleUnit;
    if (!xdgOutputs_ || !viewporter_ || fractionalScale_) {
        return whole;
    }
    const std::optional<int> derived =
        ModeOverLogical({s.ModeWidth, s.ModeHeight}, {s.LogicalWidth, s.LogicalHeight});
    return derived && *derived % kScaleUnit != 0 ? *derived : whole;
}

std::optional<std::uint32_t> Connection::OutputName(const wl_output* output) const {
    for (const auto& o : outputs_) {
        if (output != nullptr && o->Proxy.get() == output) {
            return o->Name;
        }
    }
    return std::nullopt;
}

std::optional<int> Connection::ScaleOf(std::uint32_t name) const {
    for (const auto& o : outputs_) {
        if (o->Name == name) {
            return ScaleIn120ths(*o);
        }
    }
    return std::nullopt;
}

int Connection::LargestScale() const {
    int scale = kMinScale;
    for (const auto& o : outputs_) {
        scale = std::max(scale, ScaleIn120ths(*o));
    }
    return scale;
}

void Connection::Flush() const {
    while (wl_display_flush(display_.get()) < 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            Lost();
        }
        // The socket is full: wait until the compositor has read some.
        pollfd p{wl_display_get_fd(display_.get()), POLLOUT, 0};
        if (poll(&p, 1, -1) < 0 && errno != EINTR) {
            Lost();
        }
        if ((p.revents & (POLLERR | POLLHUP)) != 0) {
            Lost();
        }
    }
}

void Connection::Roundtrip() const {
    if (wl_display_roundtrip(display_.get()) < 0) {
        Lost();
    }
}

void Connection::Settle() const noexcept {
    if (wl_display_get_error(display_.get()) != 0) {
        return;
    }
    try {
        RoundtripWithin(kLastAnswer);
    } catch (const Error&) {
        // Lost or unanswered: there is nothing left to make sure of.
    } catch (const std::bad_alloc&) {
    }
}

// wl_display_roundtrip, with a deadline for the answer.
void Connection::RoundtripWithin(std::chrono::seconds deadline) const {
    bool answered = false;
    static constexpr wl_callback_listener kListener{
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    const Owned<wl_callback> callback(wl_display_sync(display_.get()));
    wl_callback_add_listener(callback.get(), &kListener, &answered);
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!answered) {
        Flush();
        if (wl_display_prepare_read(display_.get()) != 0) {
            if (wl_display_dispatch_pending(display_.get()) < 0) {
                Lost();
            }
            continue;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{wl_display_get_fd(display_.get()), POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&p, 1, static_cast<int>(left.count())) : 0;
        const int pollError = errno;
        if (ready <= 0) {
            wl_display_cancel_read(display_.get());
            if (ready < 0 && pollError == EINTR) {
                continue;
            }
            throw ConnectionLost(
                name_, ready == 0
                           ? "no answer within " + std::to_string(deadline.count()) + " seconds"
                           : std::string(std::strerror(pollError)));
        }
        if (wl_display_read_events(display_.get()) < 0 ||
            wl_display_dispatch_pending(display_.get()) < 0) {
            Lost();
        }
    }
}

// A compositor that ends a client for a protocol error sends the error
// first and then hangs up; a write may fail on the closed socket before the
// error has been read. Everything that has come is already in the socket,
// so nothing is waited for.
void Connection::ReadWhatIsLeft() const {
    while (wl_display_get_error(display_.get()) == 0) {
        if (wl_display_prepare_read(display_.get()) != 0) {
            if (wl_display_dispatch_pending(display_.get()) < 0) {
                return;
            }
            continue;
        }
        pollfd p{wl_display_get_fd(display_.get()), POLLIN, 0};
        if (poll(&p, 1, 0 /* no waiting */) <= 0) {
            wl_display_cancel_read(display_.get());
            return;
        }
        if (wl_display_read_events(display_.get()) < 0 ||
            wl_display_dispatch_pending(display_.get()) < 0) {
            return;
        }
    }
}

// libwayland's own text names protocol errors, messages it cannot read and
// requests it could not send; the error code it keeps says less: EPROTO for
// most protocol errors, EINVAL or ENOMEM for those about wl_display itself,
// and for a message it cannot read whatever errno was at the time.
void Connection::Lost() const {
    ReadWhatIsLeft();
    const int error = wl_display_get_error(display_.get());
    const std::string& message = LibraryLog::Last();
    std::string why;
    if (error == EPROTO) {
        why = message.empty() ? "protocol error" : "protocol error (" + message + ")";
    } else if (!message.empty()) {
        why = message;
    } else {
        why = error != 0 ? std::strerror(error) : "the connection broke";
    }
    throw ConnectionLost(name_, why);
}

}  // namespace platform::wayland
