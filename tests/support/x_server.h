// A private X server (Xvfb, or Xorg with the dummy driver where real refresh
// rates matter) for the tests, optionally with a window manager (openbox),
// and a client connection to look at and drive its windows.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

#include "platform/window_system.h"
#include "tests/support/file_identity.h"
#include "tests/support/image.h"
#include "tests/support/process.h"

namespace testsupport {

class XServer {
  public:
    struct Options {
        int Width = 1280;
        int Height = 800;
        bool WindowManager = false;
        // Admits only clients that present a random MIT-MAGIC-COOKIE-1, kept
        // in AuthorityFile() for whoever should get in (give it to a client
        // as XAUTHORITY); everybody else is refused, as a display of another
        // user refuses. No window manager then: it would be refused too.
        bool RequireCookie = false;
        int Depth = 24;  // bits per pixel of the screen's visual
        // The class of the root visual, as Xvfb's -cc takes it (5 is
        // DirectColor); -1 leaves Xvfb's own for the depth.
        int VisualClass = -1;
        // Not empty: Xorg with the dummy driver instead of Xvfb, whose RandR
        // gives real modes (Xvfb's give no rate): one of the screen's size
        // for each of these rates in hertz (1 to 1000), the first of them
        // current. Xorg needs root (XorgProblem says so first).
        std::vector<double> RefreshRates{};
        // The window manager's command, where one is started.
        std::vector<std::string> WindowManagerCommand{"openbox", "--sm-disable"};
    };
    XServer() : XServer(Options{}) {}
    explicit XServer(Options options);
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // Stops the window manager and the server with SIGTERM (SIGKILL after
    // kStopGrace), and removes the display's socket and lock file if the
    // server left them (after Kill).
    ~XServer();

    // ":N", for DISPLAY.
    const std::string& Display() const { return display_; }
    // The authority file of a server started with RequireCookie; empty
    // otherwise.
    const std::string& AuthorityFile() const { return authorityFile_; }
    // The server's process, to read what it costs.
    pid_t Pid() const { return server_->Pid(); }
    // The window manager's process, 0 while none runs.
    pid_t WindowManagerPid() const { return windowManager_ ? windowManager_->Pid() : 0; }
    void StartWindowManager();
    void StopWindowManager();
    // Ends the server at once, as a crash would.
    void Kill();
    // Xorg's: makes the mode of this rate current, as a user's xrandr does,
    // and returns once the server has; a rate not among RefreshRates gets a
    // mode made for it first, as any client may make one.
    void SwitchRefreshRate(double hertz) const;

  private:
    void Launch(const Options& options);
    std::vector<std::string> XorgCommand(const Options& options, int displayFd);
    void Release();

    std::string display_;
    std::vector<std::string> windowManagerCommand_;
    std::vector<double> refreshRates_;  // Xorg's modes, and the screen's size
    platform::Size size_;
    std::string xorgDirectory_;           // Xorg's configuration and log, removed at the end
    std::optional<FileIdentity> socket_;  // the display's socket file, as made
    std::string authorityFile_;
    std::unique_ptr<Process> server_;
    std::unique_ptr<Process> windowManager_;
};

// Why Xorg with the dummy driver cannot be run here (not root, or Xorg or
// the driver not installed); empty when it can.
std::string XorgProblem();

struct Geometry {
    int X, Y, Width, Height;
};

class XClient {
  public:
    explicit XClient(const std::string& display);
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    ~XClient();

    xcb_connection_t* Connection() const { return connection_; }
    xcb_window_t Root() const { return screen_->root; }
    xcb_atom_t Atom(std::string_view name) const;

    // The client window whose WM_CLASS instance is name, waiting for it.
    std::optional<xcb_window_t> FindWindow(std::string_view name,
                                           std::chrono::milliseconds deadline) const;
    std::string StringProperty(xcb_window_t window, std::string_view property) const;
    // The type the property was set with; XCB_NONE when it is not set.
    xcb_atom_t PropertyType(xcb_window_t window, std::string_view property) const;
    std::vector<xcb_atom_t> AtomsProperty(xcb_window_t window, std::string_view property) const;
    std::vector<std::uint32_t> CardinalProperty(xcb_window_t window,
                                                std::string_view property) const;
    Geometry WindowGeometry(xcb_window_t window) const;  // size, and position on the root
    bool Viewable(xcb_window_t window) const;
    // Whether the window is mapped and all of it is on the screen, not cut
    // off by its window manager's frame (which openbox animates when it
    // restores a window, keeping the window mapped but hidden for a while):
    // only then can its pixels be read.
    bool ShownWhole(xcb_window_t window) const;
    Image Capture(xcb_drawable_t drawable, int width, int height) const;

    // What a window manager's close button does.
    void SendDeleteWindow(xcb_window_t window) const;
    void Resize(xcb_window_t window, int width, int height) const;
    // What a taskbar asks of the window manager: to minimise the window
    // (ICCCM: WM_CHANGE_STATE to IconicState), or to bring it back
    // (_NET_ACTIVE_WINDOW).
    void Minimise(xcb_window_t window) const;
    void Activate(xcb_window_t window) const;
    void Sync() const;
    // Takes every free cell of the screen's colormap, writable, so that no
    // colour can be shared with them; returns how many it took.
    std::uint16_t TakeFreeColours() const;

    // Acting as a window manager would: after RedirectMaps, a top-level
    // window that a client maps stays unmapped, and NextMapRequest returns
    // it, until Map maps it. So the properties a window has when it is first
    // mapped can be read at leisure. RedirectMaps fails (returns false) while
    // a window manager runs.
    bool RedirectMaps() const;
    std::optional<xcb_window_t> NextMapRequest(std::chrono::milliseconds deadline) const;
    void Map(xcb_window_t window) const;

  private:
    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
};

// Polls check until it holds or the deadline passes; returns whether it held.
template <class Check>
bool Eventually(Check check, std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!check()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace testsupport
