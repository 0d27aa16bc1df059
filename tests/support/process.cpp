#include "tests/support/process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testsupport {

// A name with a slash is tested as a path and not searched for, as execvpe treats it. An empty
// entry in PATH stands for the current directory.
bool Runnable(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        return access(program.c_str(), X_OK) == 0;
    }
    const char* path = std::getenv("PATH");
    std::stringstream directories(path != nullptr ? path : "/bin:/usr/bin");
    for (std::string directory; std::getline(directories, directory, ':');) {
        const std::string candidate = (directory.empty() ? "." : directory) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

Process::Process(const std::vector<std::string>& argv,
                 const std::map<std::string, std::optional<std::string>>& env) {
    if (argv.empty()) {
        throw std::runtime_error("no program to run");
    }
    // Checked before the fork, where a missing program can still be reported by an exception;
    // afterwards the child could only exit with 127.
    if (!Runnable(argv[0])) {
        throw std::runtime_error(argv[0] + (argv[0].find('/') == std::string::npos
                                                ? " not found on PATH"
                                                : " is not an executable program"));
    }
    char path[] = "/tmp/gravity-test-output-XXXXXX";
    const int out = mkstemp(path);
    if (out < 0) {
        throw std::runtime_error("mkstemp failed");
    }
    outputPath_ = path;

    // Everything the child needs is prepared before fork.
    std::vector<std::string> environment;
    // Inherited variables that env mentions are left out here, whether they are to be changed or
    // removed. The loop after this adds back those with a value, so no name is passed twice.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (env.find(name) == env.end()) {
            environment.push_back(entry);
        }
    }
    for (const auto& [name, value] : env) {
        if (value) {
            environment.push_back(name + "=" + *value);
        }
    }
    // These pointers lead into the strings of environment, and argp's into args, so neither vector
    // may change before the exec. Both arrays end with a null pointer, as execvpe requires.
    std::vector<char*> envp;
    for (std::string& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);

    // Built ahead because the child of a threaded process should not allocate between fork and
    // exec: another thread may have held the heap's lock at the fork.
    const std::string failed = "could not run " + argv[0] + "\n";

    pid_ = fork();
    if (pid_ < 0) {
        close(out);
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        // Both streams share one open file and so one write position; neither overwrites the
        // other.
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        // A group of its own lets Kill reach the child's descendants without hitting the test
        // itself.
        setpgid(0, 0);
        execvpe(argp[0], argp.data(), envp.data());
        // Reached only when execvpe fails. The message lands in the output file, and _exit leaves
        // without running the exit handlers or flushing the stdio buffers copied from the parent.
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, failed.data(), failed.size());
        _exit(127);
    }
    // Also here, so that the group exists before anything signals it.
    setpgid(pid_, pid_);
    close(out);
}

Process::~Process() {
    try {
        if (Running()) {
            Kill();
        }
    } catch (const std::exception&) {
        // Nothing more to do for a child that cannot be waited for.
    }
    unlink(outputPath_.c_str());
}

bool Process::Running() {
    if (status_ || pid_ <= 0) {
        return false;
    }
    // A zero deadline still asks waitpid once, so a child that has ended is reaped and its status
    // kept.
    return !Wait(std::chrono::milliseconds(0));
}

std::optional<int> Process::Wait(std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!status_) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // A child ended by a signal is reported as a shell would: SIGKILL, 9, gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // An interrupted call is no failure; the loop asks again until the deadline.
        if (done < 0 && errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
        if (std::chrono::steady_clock::now() >= end) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

void Process::Signal(int signal) const {
    if (pid_ > 0 && !status_) {
        kill(pid_, signal);
    }
}

std::optional<int> Process::Stop(std::chrono::milliseconds grace) {
    // SIGTERM goes to the process alone, not its group, so it can end its own children in order.
    // The group is signalled only if the grace period runs out.
    Signal(SIGTERM);
    if (!Wait(grace)) {
        Kill();
    }
    return status_;
}

void Process::Kill() {
    if (pid_ > 0 && !status_) {
        // A negative pid addresses the whole group; if that fails, the process itself is still
        // killed.
        if (kill(-pid_, SIGKILL) != 0) {
            kill(pid_, SIGKILL);
        }
        // Reaps the killed child, so that status_ is set for the callers and no zombie stays
        // behind.
        Wait(kStopGrace);
    }
}

std::string Process::NotStarted(std::string_view name, std::string_view notYet) {
    std::string text(name);
    // Running() comes first because it refreshes status_, which the other branch reads.
    if (Running()) {
        text += " ";
        text += notYet;
    } else {
        text += " exited with status " + (status_ ? std::to_string(*status_) : std::string("?"));
    }
    constexpr std::size_t kMostOutput = 4000;  // characters: the end of a long log
    std::string output = Output();
    // Trimming first makes output of nothing but blanks and newlines count as none.
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) {
        output.pop_back();
    }
    if (output.empty()) {
        return text + ", writing nothing";
    }
    if (output.size() > kMostOutput) {
        output = "..." + output.substr(output.size() - kMostOutput);
    }
    return text + ": " + output;
}

void Process::AwaitReady(std::string_view name, std::string_view notYet,
                         const std::function<bool()>& ready, std::chrono::milliseconds interval) {
    const auto end = std::chrono::steady_clock::now() + kServerStartDeadline;
    // ready() is asked before the child is looked at, so it is called at least once. It runs in
    // this thread, and the deadline cannot cut short a call that blocks.
    while (!ready()) {
        if (!Running() || std::chrono::steady_clock::now() > end) {
            throw std::runtime_error(
                NotStarted(name, std::string(notYet) + " within " +
                                     std::to_string(kServerStartDeadline.count()) + " s"));
        }
        std::this_thread::sleep_for(interval);
    }
}

std::string Process::Output() const {
    std::ifstream in(outputPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// VmSize in /proc counts the address space as RLIMIT_AS does, in KiB.
void LimitMemory(pid_t pid, std::size_t headroom) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::size_t kib = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) {
            kib = std::stoul(line.substr(line.find_first_of("0123456789")));
        }
    }
    // Zero means the status file could not be opened or had no VmSize line, as for a process that
    // has already ended.
    if (kib == 0) {
        throw std::runtime_error("no VmSize for process " + std::to_string(pid));
    }
    // The soft and hard limits are equal, so an unprivileged process cannot raise its own again.
    // With a VmSize of 2048 kB and a headroom of 1048576, both are 2097152 + 1048576 = 3145728
    // bytes.
    const rlimit limit{kib * 1024 + headroom, kib * 1024 + headroom};
    if (prlimit(pid, RLIMIT_AS, &limit, nullptr) != 0) {
        throw std::runtime_error("could not limit the memory of process " + std::to_string(pid) +
                                 ": " + std::strerror(errno));
    }
}

std::string MakeTemporaryDirectory(std::string_view prefix) {
    std::string path = "/tmp/" + std::string(prefix) + "-XXXXXX";
    if (mkdtemp(path.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return path;
}

std::string ProgramPath() {
    // The variable wins over the path compiled in, and is returned without a check that the file
    // exists.
    if (const char* path = std::getenv("GRAVITY_BINARY")) {
        return path;
    }
#ifdef GRAVITY_PROGRAM
    return GRAVITY_PROGRAM;
#else
    throw std::runtime_error("the program under test is unknown: set GRAVITY_BINARY");
#endif
}

}  // namespace testsupport
