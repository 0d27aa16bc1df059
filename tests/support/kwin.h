// A private KWin for the tests: kwin_wayland nested in a window of a
// private Xvfb (KWin has no headless backend of its own), at a scale of its
// own, in a runtime directory and on a D-Bus session bus of its own. It offers
// wp_fractional_scale_v1 and draws the decorations of its windows. The
// tests take screenshots of the Xvfb's screen, where KWin's window shows
// its one output pixel for pixel, and move and size windows with KWin's
// scripts, as a user's window rules and key bindings would.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/image.h"
#include "tests/support/process.h"
#include "tests/support/x_server.h"

namespace testsupport {

class KWin {
  public:
    struct Options {
        int Width = 1000;  // of the output, in logical pixels, as kwin_wayland takes it
        int Height = 640;
        double Scale = 1;
    };
    KWin() : KWin(Options{}) {}
    explicit KWin(Options options);
    KWin(const KWin&) = delete;
    KWin& operator=(const KWin&) = delete;
    ~KWin();  // KWin, then the Xvfb, stopped; the directory removed

    // The environment of a client of this compositor, and of no X display.
    std::map<std::string, std::optional<std::string>> ClientEnvironment() const;
    // The whole output as KWin shows it, in device pixels.
    Image Screenshot() const;
    // Runs a script of KWin's (its JavaScript API) to its end; throws with
    // dbus-send's output when KWin does not take it.
    void RunScript(const std::string& script) const;

  private:
    void Stop() noexcept;

    Options options_;
    XServer x_;
    std::string runtime_;
    std::string socket_;
    std::string busAddress_;        // for dbus-send
    std::unique_ptr<Process> bus_;  // the session bus KWin takes its name on
    std::unique_ptr<Process> server_;
};

}  // namespace testsupport
