// A decimal-comma locale for the tests, since the machine may have none
// installed: de_DE.UTF-8 compiled with localedef into a temporary directory,
// to be found through LOCPATH.
#pragma once

#include <string>

namespace testsupport {

class CommaLocale {
  public:
    static constexpr const char* kName = "de_DE.UTF-8";

    CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    ~CommaLocale();

    // The directory for LOCPATH; empty when the locale could not be built.
    const std::string& Directory() const { return directory_; }
    // Why it could not be built, for GTEST_SKIP; empty when it was.
    const std::string& Problem() const { return problem_; }

  private:
    std::string directory_;
    std::string problem_;
};

}  // namespace testsupport
