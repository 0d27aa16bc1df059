// The program for a long time under the storm of the reliability tests, on a
// private Xvfb with openbox, reported on at intervals and at the end: whether
// it still runs, the frame rate its caption shows, its resident memory, and
// the X errors it reported. Exits 0 when all of them stayed as they should.
//
// Usage: storm_driver [SECONDS [REPORT_EVERY_SECONDS [SEED]]]
//        (default 3600 s, a report every 60 s, a random seed)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "tests/reliability/managed_server.h"
#include "tests/reliability/storm.h"
#include "tests/reliability/watch.h"
#include "tests/support/process.h"
#include "tests/support/x_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// As in the reliability tests.
constexpr double kLeastFramesPerSecond = 60;
// The growth from the end of the warm-up to the last sample must stay below this.
constexpr long kMostGrowthKiB = 1024;

// Gives the fallback only when the argument is absent; one that is present but malformed throws,
// which main turns into exit status 2.
long Argument(int argc, char** argv, int index, long fallback) {
    if (argc <= index) {
        return fallback;
    }
    char* end = nullptr;
    const long value = std::strtol(argv[index], &end, 10);
    // An empty argument leaves end at its start, and "12x" leaves it at the x; both are refused,
    // as is a negative number.
    if (end == argv[index] || *end != '\0' || value < 0) {
        throw std::runtime_error(std::string("not a number of seconds: ") + argv[index]);
    }
    return value;
}

// Warms the program up, notes its memory, then repeats storm, settling and measuring until the
// time is up, the program ends or the window fails to come back. Last it asks the window to close
// and judges the whole run. The server is declared first, so it outlives the program and the
// connections that use it.
int Soak(long seconds, long reportEvery, std::uint32_t seed) {
    reliability::ManagedServer managed;
    testsupport::XServer& server = managed.Server();
    testsupport::Process program({testsupport::ProgramPath()}, {{"DISPLAY", server.Display()}});
    static_cast<void>(std::printf("soak: %ld s, a report every %ld s, seed %u, %s on %s\n", seconds,
                                  reportEvery, seed, testsupport::ProgramPath().c_str(),
                                  server.Display().c_str()));
    const testsupport::XClient client(server.Display());
    const std::optional<xcb_window_t> window = client.FindWindow("gravity", 15s);
    if (!window) {
        static_cast<void>(std::printf("soak: no window\n%s", program.Output().c_str()));
        return 1;
    }

    reliability::StormOptions options;
    options.Seed = seed;
    reliability::Storm storm(server, *window, options);
    std::string problem;
    // Keeps the first problem: once there is one, further calls do nothing and the main loop ends.
    const auto settle = [&] {
        if (problem.empty()) {
            problem = storm.Settle();
        }
    };
    // The warm-up: once through everything the storm does.
    reliability::Blow(storm, program, 5s);
    // The memory is compared with later samples taken after settling, so the first one must be
    // taken in the same state.
    settle();
    std::this_thread::sleep_for(300ms);
    const long start = reliability::ResidentKiB(program.Pid()).value_or(0);
    long resident = start, most = start;
    // Also the tick of Blow, so most catches peaks between the reports. When the process can no
    // longer be read, the last value stays.
    const auto sample = [&] {
        resident = reliability::ResidentKiB(program.Pid()).value_or(resident);
        most = std::max(most, resident);
    };
    static_cast<void>(std::printf("soak: warmed up, VmRSS %ld KiB\n", start));

    reliability::CaptionWatch caption;
    // Empty until the first interval has been measured, which also tells whether fewestChanges
    // holds anything yet.
    std::optional<double> lowestRate;
    int fewestChanges = 0;
    const auto began = Clock::now();
    const auto end = began + std::chrono::seconds(seconds);
    while (Clock::now() < end && program.Running() && problem.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        reliability::Blow(
            storm, program,
            std::min<std::chrono::milliseconds>(std::chrono::seconds(reportEvery), left), sample);
        // Without the program there is no window left to settle or measure.
        if (!program.Running()) {
            break;
        }
        settle();
        std::this_thread::sleep_for(300ms);
        sample();
        caption = reliability::WatchCaption(server.Display(), *window, 1s);
        // Must come before lowestRate is set, since an empty lowestRate marks the first interval.
        // The other way round, fewestChanges would be compared with its initial 0 and stay there.
        fewestChanges = lowestRate ? std::min(fewestChanges, caption.Changes) : caption.Changes;
        lowestRate = std::min(lowestRate.value_or(caption.MedianRate), caption.MedianRate);
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - began);
        static_cast<void>(std::printf(
            "[%6lld s] running, caption %.1f fps (%d changes/s), VmRSS %ld KiB (max %ld), X error "
            "lines %d\n",
            static_cast<long long>(elapsed.count()), caption.MedianRate, caption.Changes, resident,
            most, reliability::XErrorLines(program.Output())));
        // Output to a file or pipe is buffered in blocks; this lets a long run be followed as it
        // goes.
        static_cast<void>(std::fflush(stdout));
    }

    // Asked before the window is told to close, so that the exit requested below does not pass for
    // a crash.
    const bool running = program.Running();
    const std::string output = program.Output();
    const int errors = reliability::XErrorLines(output);
    // Stays empty unless the program was running and then ended in time; an empty status does not
    // equal 0, so the run fails.
    std::optional<int> exitStatus;
    if (running) {
        client.SendDeleteWindow(*window);
        exitStatus = program.Wait(10s);
    }
    static_cast<void>(std::printf(
        "soak: after %lld s: running %s; caption rate %.1f fps at the end, %.1f at the lowest, "
        "%d changes a second at the fewest; VmRSS %ld KiB after the warm-up, %ld KiB at the end, "
        "%ld KiB at most; X error "
        "lines %d; our own X errors %d\nsoak: %s\nsoak: closed with status %s\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - began).count()),
        running ? "yes" : "no", caption.MedianRate, lowestRate.value_or(0), fewestChanges, start,
        resident, most, errors, storm.OwnErrors(), storm.Tally().c_str(),
        exitStatus ? std::to_string(*exitStatus).c_str() : "none (still running)"));
    if (!problem.empty()) {
        static_cast<void>(std::printf("soak: %s\n", problem.c_str()));
    }
    if (!output.empty()) {
        static_cast<void>(std::printf("soak: the program's output:\n%s", output.c_str()));
    }
    // The growth is taken at the end, not at the peak: from 30000 KiB, 31023 passes and 31024 does
    // not. A run that ends before its first measurement has a lowest rate of 0 and fails.
    const bool healthy = running && problem.empty() && errors == 0 &&
                         lowestRate.value_or(0) >= kLeastFramesPerSecond && fewestChanges > 0 &&
                         resident - start < kMostGrowthKiB && exitStatus == 0;
    static_cast<void>(std::printf("soak: %s\n", healthy ? "ok" : "FAILED"));
    return healthy ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const long seconds = Argument(argc, argv, 1, 3600);
        // With an interval of 0 the storm would never blow in the main loop.
        const long reportEvery = std::max(1L, Argument(argc, argv, 2, 60));
        // The seed is printed at the start of the run, so a random one can be given again by hand.
        const auto seed =
            static_cast<std::uint32_t>(Argument(argc, argv, 3, std::random_device()()));
        return Soak(seconds, reportEvery, seed);
    } catch (const std::exception& error) {
        static_cast<void>(std::fprintf(stderr, "storm_driver: %s\n", error.what()));
        // Set apart from 1, which stands for a run that was made and failed, or found no window.
        return 2;
    }
}
