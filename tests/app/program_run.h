// The program as a user runs it: the built binary on a private X server, with
// the test's environment changed as a case needs, its window looked at from
// outside through a client connection of its own.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "tests/support/process.h"
#include "tests/support/x_server.h"

namespace apptest {

using Environment = std::map<std::string, std::optional<std::string>>;

// Deadlines for things that take a few milliseconds on an idle machine, set
// for a loaded one running the unoptimised build under the sanitizers: they
// tell a program that ends (or starts) from one that does not, not how fast.
inline constexpr std::chrono::seconds kStartDeadline{15};
inline constexpr std::chrono::seconds kExitDeadline{5};

// "fps:" and the rate with one decimal, any decimal separator.
inline const std::regex& FrameRateCaption() {
    static const std::regex pattern("^fps:[0-9]+[.,][0-9]$");
    return pattern;
}

// The command that runs the built program; through the shell when it is to
// run under another command (before: "prlimit --fsize=4096") or with
// redirections (after: "2>&-").
std::vector<std::string> ProgramCommand(const std::string& before = {},
                                        const std::string& after = {});

// The shell's redirections that close the standard streams given by their
// descriptors ("012": all three).
std::string Closing(const std::string& descriptors);
// What a process's descriptor is open on ("/dev/null", "socket:[123]");
// empty when it is not open.
std::string OpenOn(pid_t pid, int fd);

class ProgramRun {
  public:
    // Starts the program on the server's display; env changes the test's
    // environment further (std::nullopt removes a variable); command is the
    // program's, as ProgramCommand makes it.
    explicit ProgramRun(const testsupport::XServer& server, const Environment& env = {},
                        const std::vector<std::string>& command = ProgramCommand());

    testsupport::Process& Process() { return process_; }
    const testsupport::XClient& Client() const { return client_; }

    // The program's top-level window (WM_CLASS instance "gravity"), waiting
    // for it; XCB_NONE if it does not appear.
    xcb_window_t Window();

    // _NET_WM_NAME and WM_NAME of the window.
    std::string Caption() { return client_.StringProperty(Window(), "_NET_WM_NAME"); }
    std::string WmName() { return client_.StringProperty(Window(), "WM_NAME"); }

    // Waits until _NET_WM_NAME matches pattern and returns it.
    std::optional<std::string> WaitForCaption(const std::regex& pattern,
                                              std::chrono::milliseconds deadline = kStartDeadline);
    // Waits until the caption has changed count times: frames are being made.
    bool CaptionChanges(int count, std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // Waits until the window is wholly on the screen and the program has made a frame
    // since it repainted the window for being shown: from then on the window
    // shows what the program drew.
    bool Shown(std::chrono::milliseconds deadline = kStartDeadline);

  private:
    testsupport::Process process_;
    testsupport::XClient client_;
    xcb_window_t window_ = XCB_NONE;
};

// Whether output is exactly one line, ended by a newline.
bool OneLine(const std::string& output);
// Whether text names the display: the name, not followed by another digit
// (":1" is not named by ":10").
bool NamesDisplay(const std::string& text, const std::string& display);
// The rate in a frame-rate caption, whatever the decimal separator.
double CaptionRate(const std::string& caption);
// Whether any of the captions is a frame rate: the frames run.
bool AnyFrameRate(const std::vector<std::string>& captions);
// The middle rate of the frame-rate captions from the one at from on (one
// frame's rate jitters with the timer; the middle one is the pace); NaN
// when there are none.
double MedianRate(const std::vector<std::string>& captions, std::size_t from);

}  // namespace apptest
