// Tests that open the program's window in-process, on a private X server
// shared by the tests of a suite that run in one process (under CTest each
// test runs in a process of its own, and so on a server of its own).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/window_system.h"
#include "tests/support/inspection.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/x_server.h"

namespace testsupport {

// Runs code in the window's event handlers: on Load, on Resize and on each
// timer tick; Window::Close from inside ends the run.
class ScriptedHandler final : public platform::EventHandler {
  public:
    std::function<void()> OnLoad = [] {};
    std::function<void()> OnResize = [] {};
    std::function<void()> OnTimer = [] {};

    void Load() override { OnLoad(); }
    void Resize() override { OnResize(); }
    void Timer() override { OnTimer(); }
};

// A window on the display the environment names, its caption paced by the
// steady clock, as the program's is.
inline std::unique_ptr<platform::Window> OpenWindow(const platform::WindowDesign& design) {
    static platform::SteadyClock clock;  // outlives every window
    return platform::OpenWindow(design, clock);
}

// A round trip on the window's own connection (see RoundTrip): it reads no
// pixels, so it holds whatever the window's size and state.
inline void SyncWindow(const platform::Window& window) { RoundTrip(window); }

// On X: whether the window of the given class (the WM_CLASS instance its
// design names) is wholly on the screen now.
inline std::function<bool()> ShownWhole(const XClient& client, std::string_view windowClass) {
    return [&client, windowClass] {
        const auto found = client.FindWindow(windowClass, std::chrono::seconds(0));
        return found && client.ShownWhole(*found);
    };
}

// Tells, tick by tick, whether the window can be checked against the screen:
// it has been wholly on the screen since before the previous tick, so the
// repaint for its showing is done and the last repaint was a tick's own.
// Until then the window shows whatever the server had (nothing, without a
// background). Ask once a tick of the window's timer.
class ShownWatch {
  public:
    // shownWhole tells whether the window is wholly on the screen now.
    ShownWatch(std::function<bool()> shownWhole, const platform::Window& window)
        : shownWhole_(std::move(shownWhole)), window_(window) {}
    ShownWatch(const XClient& client, const platform::Window& window, std::string_view windowClass)
        : ShownWatch(ShownWhole(client, windowClass), window) {}

    bool Shown() {
        if (ticksSinceShown_ < 0) {
            if (!shownWhole_()) {
                return false;
            }
            // The server sent the exposure of the showing before the answer
            // that says it is on the screen; after the round trip the window
            // has it queued.
            SyncWindow(window_);
            ticksSinceShown_ = 0;
            return false;
        }
        return ++ticksSinceShown_ >= 2;
    }

  private:
    std::function<bool()> shownWhole_;
    const platform::Window& window_;
    int ticksSinceShown_ = -1;
};

inline constexpr int kMostTicksToShow = 2000;  // 10 s of 5 ms ticks

// Shows the window and runs its event loop for the given number of ticks of
// a 5 ms timer, counted from when the window is on the screen and repainted
// for it (shownWhole, as for ShownWatch), calling tick on each once the
// window shows what the ticks before drew (on Wayland that waits for the
// compositor's next frame); returns what the window system complained of
// on stderr (X errors among them).
inline std::string RunTicks(
    platform::Window& window, ScriptedHandler& handler, std::function<bool()> shownWhole, int ticks,
    const std::function<void(int)>& tick = [](int) {}) {
    const auto timer = window.CreateTimer(std::chrono::milliseconds(5));
    ShownWatch watch(std::move(shownWhole), window);
    int count = 0, waited = 0;
    handler.OnTimer = [&] {
        if (!watch.Shown() || !Presented(window)) {
            if (++waited == kMostTicksToShow) {
                ADD_FAILURE() << "the window did not show what was drawn";
                window.Close();
            }
            return;
        }
        if (count == ticks) {
            window.Close();
            return;
        }
        tick(count++);
    };
    StderrCapture errors;
    Run(window, handler);
    handler.OnTimer = [] {};
    return errors.Release();
}

// The window and surface the window-system tests open: the program's sizes,
// not maximised, under a class of the tests' own.
inline constexpr platform::WindowDesign kTestWindow{"window test", 13980, 11130, false,
                                                    "gravity-test"};
inline constexpr platform::SurfaceDesign kTestSurface{
    600, 120, 13335, 10815, platform::kBlack, platform::BorderStyle::Sunken};

inline std::size_t Count(const Image& image, platform::Rgb colour) {
    return static_cast<std::size_t>(std::count(image.Pixels.begin(), image.Pixels.end(), colour));
}

// A test's window, the surfaces made on it and a handler for its events; the
// surfaces go before the window.
class WindowWithSurfaces {
  protected:
    void OpenTestWindow() { window_ = OpenWindow(kTestWindow); }
    void CloseTestWindow() {
        surfaces_.clear();
        window_.reset();
    }
    platform::Surface& NewSurface(const platform::SurfaceDesign& design = kTestSurface) {
        surfaces_.push_back(window_->CreateSurface(design));
        return *surfaces_.back();
    }

    std::unique_ptr<platform::Window> window_;
    std::vector<std::unique_ptr<platform::Surface>> surfaces_;
    ScriptedHandler handler_;
};

class XServerTest : public testing::Test {
  protected:
    // The server is started by the suite's first test, not before the suite:
    // one that cannot start fails the test with the reason here, where from
    // SetUpTestSuite it would mark the suite's tests skipped.
    void SetUp() override {
        if (server_ == nullptr) {
            server_ = new XServer();
        }
        setenv("DISPLAY", server_->Display().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static XServer& Server() { return *server_; }

  private:
    static inline XServer* server_ = nullptr;
};

}  // namespace testsupport
