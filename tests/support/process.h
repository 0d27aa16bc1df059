// Child processes for the tests: started with a given environment, their
// output collected in a temporary file, waited for with a deadline.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// How long a server is given to come up (a loaded machine running the
// sanitizer build is slow to start one), and to end on SIGTERM, removing its
// sockets and lock files itself, before it is killed.
inline constexpr std::chrono::seconds kServerStartDeadline{20};
inline constexpr std::chrono::seconds kStopGrace{5};

class Process {
  public:
    // Starts argv[0] (searched on PATH) with the test's environment, changed
    // by env: a value sets a variable, std::nullopt removes it. Standard
    // output and error go to one file, read back by Output(). Throws
    // "NAME not found on PATH" when there is no such program.
    Process(const std::vector<std::string>& argv,
            const std::map<std::string, std::optional<std::string>>& env = {});
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();  // kills the process and its group if it still runs

    pid_t Pid() const { return pid_; }
    bool Running();
    // The exit status, or 128 + signal; std::nullopt if it is still running
    // at the deadline.
    std::optional<int> Wait(std::chrono::milliseconds deadline);
    void Signal(int signal) const;
    // Asks the process to end (SIGTERM) and, if it has not after the grace
    // period, kills it and its process group (SIGKILL); returns its status.
    std::optional<int> Stop(std::chrono::milliseconds grace = kStopGrace);
    // Kills it and its process group at once, as a crash would end them.
    void Kill();
    std::string Output() const;
    // Why a child that should have come up has not, for a test's failure:
    // "NAME exited with status N: OUTPUT" when it has ended, or else
    // "NAME " + notYet + ": OUTPUT", the output's end where it is long.
    std::string NotStarted(std::string_view name, std::string_view notYet);
    // Waits for ready() to hold, asking it every interval, as a child comes
    // up; throws std::runtime_error with NotStarted(name, notYet + " within
    // N s") when the child ends first or kServerStartDeadline passes.
    void AwaitReady(std::string_view name, std::string_view notYet,
                    const std::function<bool()>& ready, std::chrono::milliseconds interval);

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string outputPath_;
};

// Holds a running process to the address space it has now and headroom
// bytes more (RLIMIT_AS): asked for more, it fails as on a machine that has
// no memory left. Throws when it cannot.
void LimitMemory(pid_t pid, std::size_t headroom);

// Whether execvpe would find the program: a path to an executable file, or
// a name found so on the PATH of this process, which execvpe searches.
bool Runnable(const std::string& program);

// Makes a folder of its own, /tmp/PREFIX-XXXXXX, that only this user may
// enter; throws when it cannot.
std::string MakeTemporaryDirectory(std::string_view prefix);

// The program under test, as the build put it (GRAVITY_BINARY overrides it).
std::string ProgramPath();

}  // namespace testsupport
