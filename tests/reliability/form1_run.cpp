/*
 * Opens each test's form on one shared server, started on first use.
 */
#include "tests/reliability/form1_run.h"

#include <cstdlib>

namespace reliability {

void ManagedForm1Test::SetUp() {
    if (server_ == nullptr) {
        server_ = new ManagedServer();
    }
    setenv("DISPLAY", server_->Display().c_str(), 1);
    Open(clock_);
}

void ManagedForm1Test::TearDownTestSuite() {
    delete server_;
    // Null makes SetUp start a new server if the suite repeats.
    server_ = nullptr;
}

}  // namespace reliability
