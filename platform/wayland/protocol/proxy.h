// Ownership of the objects libwayland hands out: each kind of proxy goes with
// its own destructor request.
#pragma once

#include <cstdint>
#include <memory>
#include <wayland-client.h>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::wayland {

// A proxy bound at a version with a release request goes with it, which
// tells the compositor to let its side go too; an older one is destroyed.
template <class T>
void ReleaseOrDestroy(T* p, std::uint32_t releaseSince, void (*release)(T*), void (*destroy)(T*)) {
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(p)) >= releaseSince) {
        release(p);
    } else {
        destroy(p);
    }
}

inline void DestroyProxy(wl_registry* p) { wl_registry_destroy(p); }
inline void DestroyProxy(wl_callback* p) { wl_callback_destroy(p); }
inline void DestroyProxy(wl_compositor* p) { wl_compositor_destroy(p); }
inline void DestroyProxy(wl_subcompositor* p) { wl_subcompositor_destroy(p); }
inline void DestroyProxy(wl_subsurface* p) { wl_subsurface_destroy(p); }
inline void DestroyProxy(wl_region* p) { wl_region_destroy(p); }
inline void DestroyProxy(wl_shm* p) { wl_shm_destroy(p); }
inline void DestroyProxy(wl_shm_pool* p) { wl_shm_pool_destroy(p); }
inline void DestroyProxy(wl_buffer* p) { wl_buffer_destroy(p); }
inline void DestroyProxy(wl_surface* p) { wl_surface_destroy(p); }
inline void DestroyProxy(wp_viewporter* p) { wp_viewporter_destroy(p); }
inline void DestroyProxy(wp_viewport* p) { wp_viewport_destroy(p); }
inline void DestroyProxy(wp_fractional_scale_v1* p) { wp_fractional_scale_v1_destroy(p); }
inline void DestroyProxy(xdg_wm_base* p) { xdg_wm_base_destroy(p); }
inline void DestroyProxy(xdg_surface* p) { xdg_surface_destroy(p); }
inline void DestroyProxy(xdg_toplevel* p) { xdg_toplevel_destroy(p); }
inline void DestroyProxy(zxdg_decoration_manager_v1* p) { zxdg_decoration_manager_v1_destroy(p); }
inline void DestroyProxy(zxdg_toplevel_decoration_v1* p) { zxdg_toplevel_decoration_v1_destroy(p); }
inline void DestroyProxy(wp_fractional_scale_manager_v1* p) {
    wp_fractional_scale_manager_v1_destroy(p);
}
inline void DestroyProxy(zxdg_output_manager_v1* p) { zxdg_output_manager_v1_destroy(p); }
inline void DestroyProxy(zxdg_output_v1* p) { zxdg_output_v1_destroy(p); }
inline void DestroyProxy(wl_output* p) {
    ReleaseOrDestroy(p, WL_OUTPUT_RELEASE_SINCE_VERSION, wl_output_release, wl_output_destroy);
}
inline void DestroyProxy(wl_seat* p) {
    ReleaseOrDestroy(p, WL_SEAT_RELEASE_SINCE_VERSION, wl_seat_release, wl_seat_destroy);
}
inline void DestroyProxy(wl_pointer* p) {
    ReleaseOrDestroy(p, WL_POINTER_RELEASE_SINCE_VERSION, wl_pointer_release, wl_pointer_destroy);
}
inline void DestroyProxy(wl_touch* p) {
    ReleaseOrDestroy(p, WL_TOUCH_RELEASE_SINCE_VERSION, wl_touch_release, wl_touch_destroy);
}

struct ProxyDeleter {
    template <class T>
    void operator()(T* p) const {
        DestroyProxy(p);
    }
};
template <class T>
using Owned = std::unique_ptr<T, ProxyDeleter>;

}  // namespace platform::wayland
