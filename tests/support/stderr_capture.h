// What the code under test writes to standard error while a capture lives.
#pragma once

#include <string>

namespace testsupport {

// Sends standard error to a temporary file until Release, which returns
// what was written and puts standard error back.
class StderrCapture {
  public:
    StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    ~StderrCapture();

    std::string Release();

  private:
    int saved_ = -1;
    int file_ = -1;
};

}  // namespace testsupport
