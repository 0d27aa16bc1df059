// A private Xvfb with openbox running, for the storm.
#pragma once

#include <string>

#include "tests/support/x_server.h"

namespace reliability {

class ManagedServer {
  public:
    ManagedServer() : server_(testsupport::XServer::Options{.WindowManager = true}) {}

    testsupport::XServer& Server() { return server_; }
    const std::string& Display() const { return server_.Display(); }

  private:
    testsupport::XServer server_;
};

}  // namespace reliability
