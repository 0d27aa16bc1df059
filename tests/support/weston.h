// A private Wayland compositor for the tests: weston, headless with the
// pixman renderer, on a socket of its own in a runtime directory of its own;
// its debug protocol is on, so that the tests can take screenshots and read
// what clients ask of it.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "tests/support/image.h"
#include "tests/support/process.h"

namespace testsupport {

class Weston {
  public:
    struct Options {
        int Width = 1280;
        int Height = 800;
        int Scale = 1;
        // An X display (":N") to run on, as a window there, taking its
        // pointer and keyboard; none: headless, with no input at all.
        const char* XDisplay = nullptr;
    };
    Weston() : Weston(Options{}) {}
    explicit Weston(Options options);
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;
    // Stops the compositor with SIGTERM (SIGKILL after kStopGrace) and
    // removes its runtime directory, with its socket and lock file.
    ~Weston();

    // For WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
    const std::string& Socket() const { return socket_; }
    const std::string& RuntimeDirectory() const { return runtime_; }
    pid_t Pid() const { return server_->Pid(); }
    // The environment of a client of this compositor, and of no X display.
    std::map<std::string, std::optional<std::string>> ClientEnvironment() const;
    // Makes this process such a client.
    void BecomeClient() const;

    // Where the compositor shows each sub-surface of the client with this
    // process id, in output coordinates: left, top, right, bottom.
    std::vector<std::array<int, 4>> SubsurfacesOf(pid_t client) const;
    // The whole output as the compositor shows it, in its own pixels (the
    // size times the scale).
    Image Screenshot() const;
    // Ends the compositor at once, as a crash would.
    void Kill();

  private:
    Options options_;
    std::string runtime_;
    std::string socket_;
    std::unique_ptr<Process> server_;
};

// What clients ask of the compositor and what it sends them, as its protocol
// log shows it, from the moment this is made. The log reaches the tests
// through another process, a little after the compositor wrote it.
class ProtocolLog {
  public:
    explicit ProtocolLog(const Weston& weston);
    // Returns once the log holds everything the compositor had logged before
    // the call: a mark of the log's own is sent after it, and waited for.
    // A client's requests are all in the log once a round trip on its own
    // connection has returned; after Mark, the log read here shows them.
    void Mark() const;
    // The titles of every top-level window, in the order they were set.
    std::vector<std::string> Titles() const;
    // The app ids that top-level windows were given.
    std::vector<std::string> AppIds() const;
    // Every line written in full so far, requests and events of every client.
    std::vector<std::string> Lines() const;

  private:
    std::vector<std::string> Arguments(const std::string& request) const;
    std::string runtime_;
    std::string socket_;
    // Mutable: asking whether the reader still runs reaps it once it ended.
    mutable Process reader_;
    mutable int marks_ = 0;
};

}  // namespace testsupport
