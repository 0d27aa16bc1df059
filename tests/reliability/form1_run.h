// Form1 in-process on its real window, on a private Xvfb with openbox, with
// hooks around its frames; and what a frame must leave on its surfaces and
// in its window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "display/main_window.h"
#include "platform/clock.h"
#include "platform/number_format.h"
#include "platform/window_system.h"
#include "tests/reliability/managed_server.h"
#include "tests/support/x_server.h"

namespace reliability {

// Runs Form1 with hooks before and after each frame. Finish ends the run at
// the next tick, before any further frame.
class Harness final : public platform::EventHandler {
  public:
    Harness(platform::Window& window, display::Form1& form) : window_(window), form_(form) {}

    std::function<void()> AfterLoad = [] {};
    std::function<void(int)> BeforeFrame = [](int) {};
    std::function<void(int)> AfterFrame = [](int) {};
    void Finish() { finished_ = true; }

    void Load() override;
    void Resize() override { form_.Resize(); }
    void Timer() override;

  private:
    platform::Window& window_;
    display::Form1& form_;
    int frame_ = 0;
    bool finished_ = false;
};

// The window of Form1 on a server shared by the suite's tests, where openbox
// manages it (it opens maximised).
class ManagedForm1Test : public testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static testsupport::XServer& Server() { return server_->Server(); }

    void SetUp() override;
    void TearDown() override;

    // Runs the harness and returns what reached stderr (X errors would).
    std::string Run(Harness& harness);
    // The five circles at the bodies' positions, drawn on a blank surface
    // laid out like the front one.
    platform::Image Expected();
    platform::Surface& Front() { return *form_->Picture1[form_->SecondInFront == 1 ? 1 : 0]; }
    platform::Surface& Behind() { return *form_->Picture1[form_->SecondInFront == 1 ? 0 : 1]; }

    platform::SteadyClock clock_;
    const platform::NumberFormat format_{"."};
    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<display::Form1> form_;

  private:
    static inline ManagedServer* server_ = nullptr;
};

bool AllBlack(const platform::Image& image);

// "" when the window shows the surface's inner image inside the surface's
// 2-pixel border (the surface covers the client area), or else the first
// pixel that differs.
std::string WindowShowsSurface(const platform::Image& window, const platform::Image& inner);

}  // namespace reliability
