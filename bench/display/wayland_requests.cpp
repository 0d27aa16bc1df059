// Counts surface requests by standing in for wl_proxy_marshal_array_flags,
// through which libwayland-client 1.20 and later sends every request: its
// variadic wl_proxy_marshal_flags, which the generated protocol code calls,
// calls it through the library's own procedure linkage table, so the
// definition in this executable comes first. Unlike the variadic entry point
// it takes its arguments as an array, so the call passes on exactly as it
// came. Nothing depends on how the window that sends the requests is built.
#include "bench/display/wayland_requests.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <wayland-client.h>
#include <xdg-shell-client-protocol.h>

namespace {

std::atomic<std::uint64_t> commits{0};
std::atomic<std::uint64_t> frameCallbacks{0};
std::atomic<std::uint64_t> titles{0};

using Marshal = wl_proxy* (*)(wl_proxy*, std::uint32_t, const wl_interface*, std::uint32_t,
                              std::uint32_t, wl_argument*);

// libwayland-client's own, found once, before anything is measured.
Marshal Next() {
    static const auto next =
        reinterpret_cast<Marshal>(dlsym(RTLD_NEXT, "wl_proxy_marshal_array_flags"));
    return next;
}

}  // namespace

namespace bench {

SurfaceRequests SurfaceRequestsSoFar() {
    return {commits.load(std::memory_order_relaxed), frameCallbacks.load(std::memory_order_relaxed),
            titles.load(std::memory_order_relaxed)};
}

}  // namespace bench

extern "C" {

wl_proxy* wl_proxy_marshal_array_flags(wl_proxy* proxy, std::uint32_t opcode,
                                       const wl_interface* interface, std::uint32_t version,
                                       std::uint32_t flags, wl_argument* args) {
    // Read before the call, which may destroy the proxy.
    const char* kind = wl_proxy_get_class(proxy);
    if (std::strcmp(kind, "wl_surface") == 0) {
        if (opcode == WL_SURFACE_COMMIT) {
            commits.fetch_add(1, std::memory_order_relaxed);
        } else if (opcode == WL_SURFACE_FRAME) {
            frameCallbacks.fetch_add(1, std::memory_order_relaxed);
        }
    } else if (opcode == XDG_TOPLEVEL_SET_TITLE && std::strcmp(kind, "xdg_toplevel") == 0) {
        titles.fetch_add(1, std::memory_order_relaxed);
    }
    return Next()(proxy, opcode, interface, version, flags, args);
}

}  // extern "C"
