// A private sway for the tests: headless with the pixman renderer, in a
// runtime directory of its own, from a configuration of its own; run as
// nobody when the tests run as root (sway refuses root), whose clients still
// connect to its socket. The tests drive it and read its window tree through
// swaymsg, and take screenshots with grim.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/image.h"
#include "tests/support/json.h"
#include "tests/support/process.h"

namespace testsupport {

// A rectangle as sway reports it, in output coordinates.
struct SwayRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

// A client's window in sway's tree (a view), with what the tests look at.
struct SwayWindow {
    long Id = 0;  // the container's, for "[con_id=N] command"
    pid_t Pid = 0;
    std::string Title;
    // "normal" (sway's title bar and border), "pixel", "none", or "csd"
    // when the client draws its own decorations.
    std::string Border;
    bool Floating = false;
    bool Visible = false;
    SwayRect Rect;        // the container on the output, decorations included
    SwayRect WindowRect;  // the client's surface, from the container's top-left
};

class Sway {
  public:
    struct Options {
        int Width = 1280;
        int Height = 800;
        double Scale = 1;  // fractional too: sway then tells clients the next whole one
        // An X display (":N") to run on, as a window there (wlroots' x11
        // backend), taking its pointer; none: headless, with no input at all.
        const char* XDisplay = nullptr;
    };
    Sway() : Sway(Options{}) {}
    explicit Sway(Options options);
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;
    ~Sway();  // SIGTERM, then SIGKILL after a grace period; the directory removed

    // For WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK.
    const std::string& Socket() const { return socket_; }
    const std::string& RuntimeDirectory() const { return runtime_; }
    // The compositor's process, to read what it costs.
    pid_t Pid() const { return server_->Pid(); }
    // The environment of a client of this compositor, and of no X display.
    std::map<std::string, std::optional<std::string>> ClientEnvironment() const;

    // Runs swaymsg with these arguments against this sway and returns what
    // it wrote; throws with its output when it fails.
    std::string Message(const std::vector<std::string>& arguments) const;
    // Runs sway commands ("[pid=123] floating enable, resize set 400 300").
    void Command(const std::string& commands) const { Message({commands}); }
    // The whole tree, as "swaymsg -t get_tree" gives it.
    Json Tree() const;
    // Every client window in the tree, tiled and floating.
    std::vector<SwayWindow> Windows() const;
    // The window of the client with this process id, if the tree has one.
    std::optional<SwayWindow> WindowOf(pid_t client) const;
    // The whole output as the compositor shows it, in device pixels.
    Image Screenshot() const;

  private:
    std::string runtime_;
    std::string socket_;
    std::string ipc_;
    std::unique_ptr<Process> server_;
};

}  // namespace testsupport
