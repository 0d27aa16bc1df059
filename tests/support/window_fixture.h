// Tests that open the program's window in-process, on a private X server
// shared by all tests of the executable.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/window_system.h"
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

class XServerTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new XServer();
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
