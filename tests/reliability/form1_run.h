// Form1 in-process on its real window, on a private Xvfb with openbox.
#pragma once

#include <gtest/gtest.h>

#include "tests/reliability/managed_server.h"
#include "tests/support/form1_harness.h"
#include "tests/support/x_server.h"

namespace reliability {

// The window of Form1 on a server shared by the suite's tests that run in one
// process, where openbox manages it (it opens maximised). The suite's first
// test starts the server: one that cannot start fails the test with the
// reason, where from SetUpTestSuite it would mark the tests skipped.
class ManagedForm1Test : public testing::Test, protected testsupport::Form1Fixture {
  protected:
    static void TearDownTestSuite();
    static testsupport::XServer& Server() { return server_->Server(); }

    void SetUp() override;
    void TearDown() override { Close(); }

  private:
    static inline ManagedServer* server_ = nullptr;
};

}  // namespace reliability
