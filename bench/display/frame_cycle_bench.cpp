// The running frame cycle of Form1 on a private Xvfb without a window
// manager, at three window sizes. For each size, after a warm-up that is not
// counted, it reports over a few hundred frames: the frames per second, the
// CPU time of this process per frame (from /proc/self/schedstat: the window
// system's and the simulation's work, the caption set every frame, and the
// little the harness adds), the heap allocations per frame, and at the end
// the peak resident memory.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "bench/display/counting_malloc.h"
#include "display/main_window.h"
#include "tests/support/x_server.h"

namespace {

constexpr int kWarmUpFrames = 100;
constexpr int kMeasuredFrames = 400;
// The sizes take turns, and each keeps its best round: the figures are small
// enough for other work on the machine to show in a single round.
constexpr int kRounds = 5;

struct Size {
    int Width, Height;
};
constexpr Size kSizes[] = {{960, 540}, {1920, 1080}, {3840, 2160}};
constexpr std::size_t kSizeCount = std::size(kSizes);

// Nanoseconds this process has run on a CPU; read without allocating, so
// that the reading does not show in the allocation count.
std::uint64_t CpuNanoseconds() {
    char text[128] = {};
    const int fd = open("/proc/self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    const ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    return length > 0 ? std::strtoull(text, nullptr, 10) : 0;
}

long PeakResidentKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Result {
    Size size;
    double framesPerSecond, cpuMicroseconds, allocationsPerFrame;
};

// Drives Form1 through the sizes: resize, warm up, measure, next.
class Runner final : public platform::EventHandler {
  public:
    Runner(platform::Window& window, display::Form1& form, testsupport::XClient& client)
        : window_(window), form_(form), client_(client) {}

    void Load() override { form_.Load(); }
    void Resize() override { form_.Resize(); }
    void Timer() override {
        form_.Timer();
        if (frame_ == 0) {
            if (id_ == XCB_NONE) {
                id_ = client_.FindWindow("gravity", std::chrono::seconds(5)).value_or(XCB_NONE);
            }
            const Size size = kSizes[run_ % kSizeCount];
            client_.Resize(id_, size.Width, size.Height);
        }
        if (frame_ == kWarmUpFrames) {
            start_ = Sample();
        }
        if (frame_ == kWarmUpFrames + kMeasuredFrames) {
            const Sample end = Sample();
            const double frames = kMeasuredFrames;
            const Result result{kSizes[run_ % kSizeCount], frames / (end.wall - start_.wall),
                                static_cast<double>(end.cpu - start_.cpu) / frames / 1000.0,
                                static_cast<double>(end.allocations - start_.allocations) / frames};
            Result& best = best_[run_ % kSizeCount];
            if (run_ < kSizeCount || result.cpuMicroseconds < best.cpuMicroseconds) {
                best = result;
            }
            frame_ = -1;
            if (++run_ == kRounds * kSizeCount) {
                window_.Close();
            }
        }
        ++frame_;
    }
    const std::array<Result, kSizeCount>& Results() const { return best_; }

  private:
    struct Sample {
        std::uint64_t allocations = bench::Allocations();
        double wall = Now();
        std::uint64_t cpu = CpuNanoseconds();
    };

    platform::Window& window_;
    display::Form1& form_;
    testsupport::XClient& client_;
    xcb_window_t id_ = XCB_NONE;
    std::size_t run_ = 0;
    int frame_ = 0;
    Sample start_;
    std::array<Result, kSizeCount> best_{};
};

}  // namespace

int main() {
    testsupport::XServer server({3840, 2160, false});
    setenv("DISPLAY", server.Display().c_str(), 1);

    platform::SteadyClock clock;
    const platform::NumberFormat format;
    const auto window = platform::OpenWindow(display::kForm1Design);
    display::Form1 form(*window, clock, format);
    testsupport::XClient client(server.Display());
    Runner runner(*window, form, client);
    window->Run(runner);

    std::printf("%-12s %10s %14s %16s\n", "window", "frames/s", "CPU us/frame", "allocs/frame");
    for (const Result& r : runner.Results()) {
        std::printf("%5d x %-4d %10.1f %14.1f %16.2f\n", r.size.Width, r.size.Height,
                    r.framesPerSecond, r.cpuMicroseconds, r.allocationsPerFrame);
    }
    const auto& results = runner.Results();
    std::printf("CPU at 3840 x 2160 / 960 x 540: %.2f\n",
                results[2].cpuMicroseconds / results[0].cpuMicroseconds);
    std::printf("peak resident memory: %.1f MiB\n", static_cast<double>(PeakResidentKiB()) / 1024);
    return 0;
}
