// Form1 in-process on its real window, on a private Xvfb with openbox.
#pragma once

#include <gtest/gtest.h>

#include "tests/reliability/managed_server.h"
#include "tests/support/form1_harness.h"
#include "tests/support/x_server.h"

namespace reliability {

// The window of Form1 on a server of its own suite's tests in this process
// (under ctest, of one test), where openbox manages it (it opens maximised).
class ManagedForm1Test : public testing::Test, protected testsupport::Form1Fixture {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static testsupport::XServer& Server() { return server_->Server(); }

    void SetUp() override { Open(clock_); }
    void TearDown() override { Close(); }

  private:
    static inline ManagedServer* server_ = nullptr;
};

}  // namespace reliability
