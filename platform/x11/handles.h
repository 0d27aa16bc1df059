// The owners of what libxcb hands out: replies and events to free, the
// connection to close, and server resources (pixmaps, graphics contexts,
// windows) to release when their owner goes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include <xcb/xcb.h>

namespace platform::x11 {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;
using Event = Reply<xcb_generic_event_t>;
using ErrorReply = Reply<xcb_generic_error_t>;

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
// Held even when connecting failed: libxcb hands out an object to ask what
// went wrong, and it must be freed too.
using ConnectionHandle = std::unique_ptr<xcb_connection_t, Disconnect>;

// A server resource of the given kind, freed with Release.
template <xcb_void_cookie_t (*Release)(xcb_connection_t*, std::uint32_t)>
class Resource {
  public:
    Resource() = default;
    Resource(xcb_connection_t* connection, std::uint32_t id) : connection_(connection), id_(id) {}
    Resource(Resource&& other) noexcept
        : connection_(other.connection_), id_(std::exchange(other.id_, XCB_NONE)) {}
    Resource& operator=(Resource&& other) noexcept {
        if (this != &other) {
            Reset();
            connection_ = other.connection_;
            id_ = std::exchange(other.id_, XCB_NONE);
        }
        return *this;
    }
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;
    ~Resource() { Reset(); }

    std::uint32_t Get() const { return id_; }

  private:
    void Reset() {
        if (id_ != XCB_NONE) {
            Release(connection_, id_);
        }
    }

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t id_ = XCB_NONE;
};

using PixmapHandle = Resource<&xcb_free_pixmap>;
using GcHandle = Resource<&xcb_free_gc>;
using WindowHandle = Resource<&xcb_destroy_window>;

}  // namespace platform::x11
