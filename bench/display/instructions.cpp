// Callgrind's client requests switch collection at the frames measured; the
// child's total is read from callgrind's output file.
#include "bench/display/instructions.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "tests/support/process.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
// The two functions here work in different processes. CountInstructions, in the parent, starts
// this same executable under valgrind with collection off and reads the total from callgrind's
// output file; CollectInstructions, in the child, switches collection around the work to be
// counted. Without valgrind's header at build time, the first only reports a problem and the
// second does nothing.
#define GRAVITY_HAVE_CALLGRIND 1
#endif

namespace bench {

void CollectInstructions(bool on) {
#ifdef GRAVITY_HAVE_CALLGRIND
    // The request is a toggle, so the current state is remembered here and a repeated "on" cannot
    // switch collection off. It starts false to match --collect-atstart=no.
    static bool collecting = false;
    if (on != collecting && RUNNING_ON_VALGRIND != 0) {
        // The request macros are written for C.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
        CALLGRIND_TOGGLE_COLLECT;
#pragma GCC diagnostic pop
        collecting = on;
    }
#else
    static_cast<void>(on);
#endif
}

std::optional<std::uint64_t> CountInstructions(const std::vector<std::string>& arguments,
                                               std::string& problem) {
#ifndef GRAVITY_HAVE_CALLGRIND
    static_cast<void>(arguments);
    problem = "built without valgrind's headers";
    return std::nullopt;
#else
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("gravity-callgrind-" + std::to_string(getpid()) + ".out"))
                                .string();
    // The link is resolved in this process, since under valgrind /proc/self/exe would no longer
    // lead to this executable.
    std::vector<std::string> command{"valgrind", "--tool=callgrind", "--collect-atstart=no",
                                     "--callgrind-out-file=" + out,
                                     std::filesystem::read_symlink("/proc/self/exe").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::optional<int> status;
    try {
        testsupport::Process child(command);
        status = child.Wait(std::chrono::minutes(5));
        // An empty status also compares unequal to 0, so a wait that yields no exit status counts
        // as a failure.
        if (status != 0) {
            problem = "valgrind failed: " + child.Output();
        }
    } catch (const std::exception& e) {
        problem = std::string("cannot run valgrind: ") + e.what();
    }
    std::optional<std::uint64_t> total;
    if (status == 0) {
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);) {
            // For "totals: 1234" the text after the colon is " 1234", whose leading space stoull
            // skips. If both kinds of line occur, the later one wins.
            if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0) {
                total = std::stoull(line.substr(line.find(':') + 1));
            }
        }
        if (!total) {
            problem = "no totals in " + out;
        }
    }
    static_cast<void>(std::remove(out.c_str()));
    return total;
#endif
}

}  // namespace bench
