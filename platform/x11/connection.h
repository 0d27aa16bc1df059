// The connection to an X display: connecting with the server's refusal
// caught, the screen and its visual, the atoms the window uses, requests
// checked together, and the error that ends the program when the
// connection is lost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <xcb/xcb.h>

#include "platform/x11/colours.h"
#include "platform/x11/handles.h"

namespace platform::x11 {

enum AtomId : std::size_t {
    kWmProtocols,
    kWmDeleteWindow,
    kNetWmName,
    kUtf8String,
    kNetWmState,
    kNetWmStateMaximizedVert,
    kNetWmStateMaximizedHorz,
    kNetWmPid,
    kNetWmIcon,
    kWmState,
    kAtomCount
};

inline constexpr std::array<std::string_view, kAtomCount> kAtomNames = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_STATE",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_PID",
    "_NET_WM_ICON",
    "WM_STATE"};

class Connection {
  public:
    // Connects to display (":N") and its screen. Throws Error naming the
    // display, and the server's reason when it refused.
    explicit Connection(std::string display);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* Get() const { return connection_.get(); }
    xcb_screen_t& Screen() const { return *screen_; }
    Colours& ScreenColours() { return *colours_; }
    const Colours& ScreenColours() const { return *colours_; }
    std::uint8_t Depth() const { return screen_->root_depth; }
    xcb_atom_t Atom(AtomId id) const { return atoms_[id]; }

    // A creating request whose failure stops the program, verified with the
    // others by VerifyExpected, so that the server is asked only once.
    void Expect(xcb_void_cookie_t cookie, const char* what);
    // Throws Error naming the first failure, or the lost connection.
    void VerifyExpected();
    // The error of one checked request, if it failed.
    ErrorReply Check(xcb_void_cookie_t cookie) const;

    void ThrowIfLost() const {
        if (xcb_connection_has_error(Get()) != 0) {
            Lost();
        }
    }
    [[noreturn]] void Lost() const;

  private:
    static constexpr std::size_t kMaxExpected = 4;

    void InternAtoms();

    std::string display_;
    ConnectionHandle connection_;
    xcb_screen_t* screen_ = nullptr;
    std::optional<Colours> colours_;  // goes before the connection closes
    std::array<xcb_atom_t, kAtomCount> atoms_{};
    std::array<std::pair<xcb_void_cookie_t, const char*>, kMaxExpected> expected_{};
    std::size_t expectedCount_ = 0;
};

}  // namespace platform::x11
