// Child processes for the tests: started with a given environment, their
// output collected in a temporary file, waited for with a deadline.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class Process {
  public:
    // Starts argv[0] (searched on PATH) with the test's environment, changed
    // by env: a value sets a variable, std::nullopt removes it. Standard
    // output and error go to one file, read back by Output().
    Process(const std::vector<std::string>& argv,
            const std::map<std::string, std::optional<std::string>>& env = {});
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();  // kills the process if it still runs

    pid_t Pid() const { return pid_; }
    bool Running();
    // The exit status, or 128 + signal; std::nullopt if it is still running
    // at the deadline.
    std::optional<int> Wait(std::chrono::milliseconds deadline);
    void Signal(int signal) const;
    std::string Output() const;

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string outputPath_;
};

// The program under test, as the build put it (GRAVITY_BINARY overrides it).
std::string ProgramPath();

}  // namespace testsupport
