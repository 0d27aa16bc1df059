// The display servers the window system runs on in the tests, one of each
// kind per test process (under CTest, each test runs in a process of its own
// and starts the one it asks for): a private Xvfb or a private headless
// weston, and what the tests need to see and do to the program's window from
// outside.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

enum class Backend { X11, Wayland };

inline constexpr Backend kBackends[] = {Backend::X11, Backend::Wayland};

// "X11" or "Wayland", for the names of parametrised tests.
std::string Name(Backend backend);

class DisplayServer {
  public:
    DisplayServer() = default;
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;
    virtual ~DisplayServer() = default;

    // Makes this process a client of this server alone: OpenWindow opens
    // its window here.
    virtual void BecomeClient() const = 0;
    // Every name the caption of the window of the given class is published
    // under, as the server has it now (X: _NET_WM_NAME and WM_NAME; Wayland:
    // the last title set). Asked after a round trip on the window's own
    // connection, it has every caption the window set.
    virtual std::vector<std::string> Captions(std::string_view windowClass) const = 0;
    // Whether the window of the given class is wholly on the screen now, so
    // that what the window system reads back of it is what it painted.
    virtual bool ShownWhole(std::string_view windowClass) const = 0;
    // Gives the window a new size from outside, as a user would; false where
    // only the compositor lays windows out (Wayland), and nothing happens.
    virtual bool Resize(std::string_view windowClass, int width, int height) const = 0;
    // The client size of a window designed maximised, once it is shown:
    // without a window manager X keeps the designed size; weston's is its
    // output less the title bar.
    virtual std::pair<int, int> MaximisedSize(int designedWidth, int designedHeight) const = 0;
};

// The server of the kind shared by the tests of this process, started when
// first asked for (from a test's SetUp, so that one that cannot start fails
// the test with the reason) and stopped when the process ends.
DisplayServer& SharedServer(Backend backend);

}  // namespace testsupport
