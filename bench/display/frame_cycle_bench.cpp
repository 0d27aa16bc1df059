// The running frame cycle of Form1 on a private Xvfb without a window
// manager, measured side by side with a minimal frame on the same server (a
// 10 ms timer, one 1-pixel request, a flush). Each round measures the program
// at three window sizes, each after a warm-up that is not counted, in short
// blocks of frames that take turns with blocks of the minimal frame; the
// figures are per frame, as medians over the rounds with their spread: the
// requests and bytes sent to the server (exact, read from the request
// stream), the CPU time of this thread and of the server (from the
// scheduler's accounting), the heap allocations and the frame rate, and the
// program's CPU time as a ratio to the minimal frame's beside it, which
// cancels most of what other work on the machine adds. Instructions in user
// space come from two short runs of this executable under callgrind.
//
// The same frame runs on a private headless weston (pixman renderer) too, one
// for each size, maximised there under libdecor's own title bar, whose redraw
// for the caption of every frame is part of the cost. There is no minimal
// frame beside it: its blocks follow one another, and the compositor's CPU
// time stands where the X server's does. Allocations are split there into the
// program's own, libwayland's (one per message it sends or reads) and the
// rest (libdecor and the libraries its title bar draws with).
//
// Options: --rounds=N (7 by default), --no-instructions, --no-weston, and
// --each-round, which adds a line for every round, to put several runs
// together.
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/display/counting_malloc.h"
#include "bench/display/cpu_time.h"
#include "bench/display/instructions.h"
#include "bench/display/minimal_frame.h"
#include "bench/display/x_traffic.h"
#include "display/main_window.h"
#include "platform/x11/protocol_names.h"
#include "tests/support/weston.h"
#include "tests/support/x_server.h"

namespace {

struct Size {
    int Width, Height;
};

// How a run goes: each round takes every size in turn; at each size, after
// the warm-up, blocks of the program's frames alternate with blocks of the
// minimal frame.
struct Plan {
    std::vector<Size> Sizes;
    int Rounds = 1;
    int WarmUpFrames = 0;
    int BlockFrames = 0;
    int Blocks = 0;
    int MeasuredFrames() const { return BlockFrames * Blocks; }
};

constexpr Size kScreen{3840, 2160};
constexpr int kDefaultRounds = 7;
// The blocks are short, a quarter of a second, so that the program and the
// minimal frame meet about the same other work on the machine.
Plan DefaultPlan() { return {{{960, 540}, {1920, 1080}, {3840, 2160}}, kDefaultRounds, 30, 25, 4}; }
// Under callgrind a frame takes some milliseconds, and the count is exact:
// a short run at one size is enough.
Plan InstructionsPlan() { return {{{1920, 1080}}, 1, 20, 25, 4}; }

// What a frame costs, averaged over the frames of one measurement.
struct FrameCost {
    double FramesPerSecond = 0;
    double ClientMicroseconds = 0;
    double ServerMicroseconds = 0;
    double Allocations = 0;
    double OwnAllocations = 0;
    double WaylandAllocations = 0;
    double Requests = 0;
    double Bytes = 0;
    std::array<double, 256> ByOpcode{};
    bool Aligned = true;
};

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Measures the frames between Begin and End, adding up over several such
// spans until Take. Neither Begin nor End allocates, so neither shows in the
// allocation count; their readings bracket the counted work as closely as
// they can.
class Meter {
  public:
    explicit Meter(const bench::CpuTime* server) : server_(server) {}

    void Begin() {
        start_.wall = Now();
        start_.server = server_ != nullptr ? server_->Nanoseconds() : 0;
        bench::StartCountingX();
        start_.allocations = bench::Allocations();
        start_.own = bench::OwnAllocations();
        start_.wayland = bench::WaylandAllocations();
        start_.client = client_.Nanoseconds();
        bench::CollectInstructions(true);
    }

    void End(int frames) {
        bench::CollectInstructions(false);
        const std::uint64_t client = client_.Nanoseconds();
        const std::uint64_t allocations = bench::Allocations();
        const std::uint64_t own = bench::OwnAllocations();
        const std::uint64_t wayland = bench::WaylandAllocations();
        const bench::XTraffic traffic = bench::StopCountingX();
        const std::uint64_t server = server_ != nullptr ? server_->Nanoseconds() : 0;
        const double wall = Now();
        sum_.frames += frames;
        sum_.wall += wall - start_.wall;
        sum_.client += client - start_.client;
        sum_.server += server - start_.server;
        sum_.allocations += allocations - start_.allocations;
        sum_.own += own - start_.own;
        sum_.wayland += wayland - start_.wayland;
        sum_.requests += traffic.Requests;
        sum_.bytes += traffic.Bytes;
        for (std::size_t op = 0; op < traffic.ByOpcode.size(); ++op) {
            sum_.byOpcode[op] += traffic.ByOpcode[op];
        }
        sum_.aligned = sum_.aligned && traffic.Aligned;
    }

    // Per frame, over the spans since the last Take.
    FrameCost Take() {
        const double n = sum_.frames;
        FrameCost cost;
        cost.FramesPerSecond = n / sum_.wall;
        cost.ClientMicroseconds = static_cast<double>(sum_.client) / n / 1000;
        cost.ServerMicroseconds = static_cast<double>(sum_.server) / n / 1000;
        cost.Allocations = static_cast<double>(sum_.allocations) / n;
        cost.OwnAllocations = static_cast<double>(sum_.own) / n;
        cost.WaylandAllocations = static_cast<double>(sum_.wayland) / n;
        cost.Requests = static_cast<double>(sum_.requests) / n;
        cost.Bytes = static_cast<double>(sum_.bytes) / n;
        for (std::size_t op = 0; op < cost.ByOpcode.size(); ++op) {
            cost.ByOpcode[op] = static_cast<double>(sum_.byOpcode[op]) / n;
        }
        cost.Aligned = sum_.aligned;
        sum_ = Sum{};
        return cost;
    }

  private:
    struct Sample {
        double wall = 0;
        std::uint64_t server = 0, allocations = 0, own = 0, wayland = 0, client = 0;
    };
    struct Sum {
        int frames = 0;
        double wall = 0;
        std::uint64_t client = 0, server = 0, allocations = 0, own = 0, wayland = 0;
        std::uint64_t requests = 0, bytes = 0;
        std::array<std::uint64_t, 256> byOpcode{};
        bool aligned = true;
    };
    const bench::CpuTime* server_;
    const bench::CpuTime client_ = bench::CpuTime::ThisThread();
    Sample start_;
    Sum sum_;
};

// A window system to measure the program on: how to give the program's
// window a size there, and the minimal frame on the same server.
struct Backend {
    std::function<void(Size)> Resize;
    // Runs a block of the given number of minimal frames, measured by the
    // meter; empty when there is none.
    std::function<void(int, Meter&)> Minimal;
};

// Drives Form1 on its window through a plan. The blocks of minimal frames
// run inside a tick of the program's timer, while the program waits; its
// timer meanwhile expired many times, and the two ticks after a block, the
// one the expirations raise at once and the first on time again, are left
// out of the count.
class FormRunner final : public platform::EventHandler {
  public:
    FormRunner(platform::Window& window, display::Form1& form, const Plan& plan,
               const Backend& backend, Meter& program, Meter& minimal)
        : window_(window),
          form_(form),
          plan_(plan),
          backend_(backend),
          programMeter_(program),
          minimalMeter_(minimal),
          program_(plan.Sizes.size()),
          minimal_(plan.Sizes.size()) {}

    void Load() override { form_.Load(); }
    void Resize() override { form_.Resize(); }
    void Timer() override {
        if (!started_) {
            started_ = true;
            backend_.Resize(plan_.Sizes[size_]);
        }
        if (phase_ == Phase::Measure && ticks_ == plan_.BlockFrames) {
            programMeter_.End(plan_.BlockFrames);
            if (backend_.Minimal) {
                backend_.Minimal(plan_.BlockFrames, minimalMeter_);
            }
            phase_ = Phase::Gap;
            ticks_ = 0;
            if (++block_ == plan_.Blocks && !NextSize()) {
                window_.Close();
                return;
            }
        }
        const int unmeasured = phase_ == Phase::WarmUp ? plan_.WarmUpFrames : kGapTicks;
        if (phase_ != Phase::Measure && ticks_ == unmeasured) {
            phase_ = Phase::Measure;
            ticks_ = 0;
            programMeter_.Begin();
        }
        form_.Timer();
        ++ticks_;
    }

    // By size, then by round.
    const std::vector<std::vector<FrameCost>>& Program() const { return program_; }
    const std::vector<std::vector<FrameCost>>& Minimal() const { return minimal_; }

  private:
    enum class Phase { WarmUp, Gap, Measure };
    static constexpr int kGapTicks = 2;

    // Keeps the figures of the size just done and lays out the next; false
    // after the last round.
    bool NextSize() {
        program_[size_].push_back(programMeter_.Take());
        if (backend_.Minimal) {
            minimal_[size_].push_back(minimalMeter_.Take());
        }
        block_ = 0;
        if (++size_ == plan_.Sizes.size()) {
            size_ = 0;
            if (++round_ == plan_.Rounds) {
                return false;
            }
        }
        backend_.Resize(plan_.Sizes[size_]);
        phase_ = Phase::WarmUp;
        return true;
    }

    platform::Window& window_;
    display::Form1& form_;
    const Plan& plan_;
    const Backend& backend_;
    Meter& programMeter_;
    Meter& minimalMeter_;
    bool started_ = false;
    std::size_t size_ = 0;
    int round_ = 0;
    int block_ = 0;
    Phase phase_ = Phase::WarmUp;
    int ticks_ = 0;
    std::vector<std::vector<FrameCost>> program_;
    std::vector<std::vector<FrameCost>> minimal_;
};

// One block: the frame after the last of them ends it.
void MeasureMinimal(bench::MinimalXFrame& frame, int frames, Meter& meter) {
    frame.Run(frames, [&](int f) {
        if (f == 0) {
            meter.Begin();
        } else if (f == frames) {
            meter.End(frames);
        }
    });
}

struct Measurements {
    // By size, then by round; the minimal frame's beside the program's.
    std::vector<std::vector<FrameCost>> Program, Minimal;
    // By size, then by round; empty when not measured.
    std::vector<std::vector<FrameCost>> Weston;
};

// Makes this process a client of the X server at display only, whatever
// compositor the environment names.
void UseX(const std::string& display) {
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
}

// The program and, unless told not to, the minimal frame on the X server
// that DISPLAY names.
Measurements MeasureOnX(const Plan& plan, const bench::CpuTime* serverCpu, bool withMinimal) {
    const std::string display = std::getenv("DISPLAY");
    platform::SteadyClock clock;
    const platform::NumberFormat format;
    const auto window = platform::OpenWindow(display::kForm1Design);
    display::Form1 form(*window, clock, format);
    const testsupport::XClient client(display);
    std::optional<xcb_window_t> id;
    // Made at its first round, so that its window is above the program's.
    std::unique_ptr<bench::MinimalXFrame> minimal;
    Backend backend;
    backend.Resize = [&](Size size) {
        if (!id) {
            id = client.FindWindow(display::kForm1Design.Class, std::chrono::seconds(5));
        }
        if (id) {
            client.Resize(*id, size.Width, size.Height);
        }
    };
    if (withMinimal) {
        backend.Minimal = [&](int frames, Meter& meter) {
            if (!minimal) {
                minimal = std::make_unique<bench::MinimalXFrame>(display);
            }
            MeasureMinimal(*minimal, frames, meter);
        };
    }
    Meter programMeter(serverCpu);
    Meter minimalMeter(serverCpu);
    FormRunner runner(*window, form, plan, backend, programMeter, minimalMeter);
    window->Run(runner);
    return {runner.Program(), runner.Minimal(), {}};
}

// The program alone on a weston of its own for each size: the window is
// maximised, and a Wayland client cannot be resized from outside, so the
// output is the size plus the title bar.
std::vector<std::vector<FrameCost>> MeasureOnWeston(const Plan& plan) {
    constexpr int kTitleBar = 24;  // libdecor's, on weston
    std::vector<std::vector<FrameCost>> bySize;
    for (const Size size : plan.Sizes) {
        const testsupport::Weston weston({.Width = size.Width, .Height = size.Height + kTitleBar});
        weston.BecomeClient();
        const bench::CpuTime serverCpu = bench::CpuTime::Process(weston.Pid());
        platform::SteadyClock clock;
        const platform::NumberFormat format;
        const auto window = platform::OpenWindow(display::kForm1Design);
        display::Form1 form(*window, clock, format);
        Plan one = plan;
        one.Sizes = {size};
        Backend backend;
        backend.Resize = [](Size) {};
        Meter programMeter(&serverCpu);
        Meter unused(nullptr);
        FormRunner runner(*window, form, one, backend, programMeter, unused);
        window->Run(runner);
        bySize.push_back(runner.Program()[0]);
    }
    return bySize;
}

// ---- Figures ----------------------------------------------------------------

struct Spread {
    double Median = 0, Min = 0, Max = 0;
};

Spread Of(std::vector<double> values) {
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

template <class Field>
Spread Of(const std::vector<FrameCost>& rounds, Field field) {
    std::vector<double> values;
    values.reserve(rounds.size());
    for (const FrameCost& cost : rounds) {
        values.push_back(field(cost));
    }
    return Of(std::move(values));
}

// "12.3 [11.9-13.0]", in a field of the given width.
std::string Format(const Spread& s, int decimals, int width) {
    std::array<char, 96> text{};
    const int length = std::snprintf(text.data(), text.size(), "%.*f [%.*f-%.*f]", decimals,
                                     s.Median, decimals, s.Min, decimals, s.Max);
    std::string out(text.data(), static_cast<std::size_t>(std::max(0, length)));
    // At least one space before it, so that a wide figure stays apart.
    out.insert(0, static_cast<std::size_t>(std::max(1, width - static_cast<int>(out.size()))), ' ');
    return out;
}

std::string SizeName(Size size) {
    return std::to_string(size.Width) + "x" + std::to_string(size.Height);
}

// Requests and bytes are read from the X request stream only.
void PrintRow(const std::string& name, const std::vector<FrameCost>& rounds, bool x = true) {
    std::printf(
        "%-17s%s%s%s%s%s%s\n", name.c_str(),
        x ? Format(Of(rounds, [](const FrameCost& c) { return c.Requests; }), 2, 20).c_str()
          : "                   -",
        x ? Format(Of(rounds, [](const FrameCost& c) { return c.Bytes; }), 1, 21).c_str()
          : "                    -",
        Format(Of(rounds, [](const FrameCost& c) { return c.ClientMicroseconds; }), 1, 19).c_str(),
        Format(Of(rounds, [](const FrameCost& c) { return c.ServerMicroseconds; }), 1, 19).c_str(),
        Format(Of(rounds, [](const FrameCost& c) { return c.Allocations; }), 2, 18).c_str(),
        Format(Of(rounds, [](const FrameCost& c) { return c.FramesPerSecond; }), 1, 20).c_str());
}

// The requests of a frame by kind, averaged over all rounds.
void PrintKinds(const std::string& name, const std::vector<FrameCost>& rounds) {
    std::printf("  %-18s", name.c_str());
    for (std::size_t op = 0; op < 256; ++op) {
        double sum = 0;
        for (const FrameCost& cost : rounds) {
            sum += cost.ByOpcode[op];
        }
        if (sum == 0) {
            continue;
        }
        const char* kind = platform::x11::RequestName(static_cast<std::uint8_t>(op));
        const std::string label = kind != nullptr ? kind : "opcode " + std::to_string(op);
        std::printf(" %s %.2f", label.c_str(), sum / static_cast<double>(rounds.size()));
    }
    std::printf("\n");
}

void PrintWeston(const Plan& plan, const std::vector<std::vector<FrameCost>>& bySize) {
    for (std::size_t s = 0; s < plan.Sizes.size(); ++s) {
        PrintRow("weston " + SizeName(plan.Sizes[s]), bySize[s], false);
    }
    std::printf("\nallocations per frame on weston, by who called malloc:\n");
    std::printf("%-18s%20s%20s%20s\n", "", "program", "libwayland", "others");
    for (std::size_t s = 0; s < plan.Sizes.size(); ++s) {
        const auto& rounds = bySize[s];
        std::printf(
            "%-18s%s%s%s\n", ("weston " + SizeName(plan.Sizes[s])).c_str(),
            Format(Of(rounds, [](const FrameCost& c) { return c.OwnAllocations; }), 2, 20).c_str(),
            Format(Of(rounds, [](const FrameCost& c) { return c.WaylandAllocations; }), 2, 20)
                .c_str(),
            Format(Of(rounds,
                      [](const FrameCost& c) {
                          return c.Allocations - c.OwnAllocations - c.WaylandAllocations;
                      }),
                   2, 20)
                .c_str());
    }
}

void Print(const Plan& plan, const Measurements& m) {
    const bool weston = !m.Weston.empty();
    std::printf("Frame cycle on Xvfb %dx%d, no window manager%s.\n", kScreen.Width, kScreen.Height,
                weston ? ", and on headless weston (pixman) at each size, maximised" : "");
    std::printf("%d rounds; at each size %d frames after %d of warm-up, in blocks of %d%s.\n",
                plan.Rounds, plan.MeasuredFrames(), plan.WarmUpFrames, plan.BlockFrames,
                weston ? " (on Xvfb, taking turns with as many minimal frames)"
                       : " that take turns with as many minimal frames");
    std::printf("Per frame, median [min-max] over the rounds%s:\n\n",
                weston ? "; on weston, server us is the compositor's" : "");
    std::printf("%-18s%20s%21s%19s%19s%18s%20s\n", "frame", "requests", "bytes", "client us",
                "server us", "allocations", "frames/s");
    for (std::size_t s = 0; s < plan.Sizes.size(); ++s) {
        PrintRow("program " + SizeName(plan.Sizes[s]), m.Program[s]);
        PrintRow("  minimal beside", m.Minimal[s]);
    }
    if (weston) {
        PrintWeston(plan, m.Weston);
    }

    std::printf("\nprogram / minimal frame beside it, CPU time:\n");
    std::printf("%-18s%20s%20s\n", "", "client", "server");
    for (std::size_t s = 0; s < plan.Sizes.size(); ++s) {
        std::vector<double> client, server;
        for (std::size_t r = 0; r < m.Minimal[s].size() && r < m.Program[s].size(); ++r) {
            const FrameCost& ours = m.Program[s][r];
            const FrameCost& least = m.Minimal[s][r];
            client.push_back(ours.ClientMicroseconds / least.ClientMicroseconds);
            server.push_back(ours.ServerMicroseconds / least.ServerMicroseconds);
        }
        std::printf("%-18s%s%s\n", ("program " + SizeName(plan.Sizes[s])).c_str(),
                    Format(Of(client), 2, 20).c_str(), Format(Of(server), 2, 20).c_str());
    }

    std::printf("\nrequests per frame by kind:\n");
    for (std::size_t s = 0; s < plan.Sizes.size(); ++s) {
        PrintKinds("program " + SizeName(plan.Sizes[s]), m.Program[s]);
    }
    PrintKinds("minimal", m.Minimal.front());

    bool aligned = true;
    for (const auto* costs : {&m.Program, &m.Minimal}) {
        for (const auto& rounds : *costs) {
            for (const FrameCost& cost : rounds) {
                aligned = aligned && cost.Aligned;
            }
        }
    }
    if (!aligned) {
        std::printf("WARNING: a request stream was cut mid-request; the counts are unreliable\n");
    }
}

// One line a measurement: "round", its number, the frame, then requests,
// bytes, client and server microseconds, allocations and frames per second;
// on weston, "-" for requests and bytes.
void PrintEachRound(const Plan& plan, const Measurements& m) {
    std::printf("\n");
    const auto line = [](std::size_t round, const std::string& name, const FrameCost& c) {
        std::printf("round %zu %s %.3f %.1f %.2f %.2f %.3f %.2f\n", round, name.c_str(), c.Requests,
                    c.Bytes, c.ClientMicroseconds, c.ServerMicroseconds, c.Allocations,
                    c.FramesPerSecond);
    };
    for (std::size_t s = 0; s < plan.Sizes.size(); ++s) {
        for (std::size_t r = 0; r < m.Program[s].size() && r < m.Minimal[s].size(); ++r) {
            line(r, "program-" + SizeName(plan.Sizes[s]), m.Program[s][r]);
            line(r, "minimal-" + SizeName(plan.Sizes[s]), m.Minimal[s][r]);
        }
    }
    for (std::size_t s = 0; s < m.Weston.size(); ++s) {
        for (std::size_t r = 0; r < m.Weston[s].size(); ++r) {
            const FrameCost& c = m.Weston[s][r];
            std::printf("round %zu weston-%s - - %.2f %.2f %.3f %.2f\n", r,
                        SizeName(plan.Sizes[s]).c_str(), c.ClientMicroseconds, c.ServerMicroseconds,
                        c.Allocations, c.FramesPerSecond);
        }
    }
}

// Instructions per frame of a run of this executable under callgrind, in
// the given role; a note in place of the figure when there is none.
std::optional<double> InstructionsPerFrame(std::string_view role, std::string& problem) {
    const auto total =
        bench::CountInstructions({"--instructions-of=" + std::string(role)}, problem);
    if (!total) {
        return std::nullopt;
    }
    return static_cast<double>(*total) / InstructionsPlan().MeasuredFrames();
}

void PrintInstructions() {
    std::string problem;
    const auto program = InstructionsPerFrame("program", problem);
    const auto minimal = program ? InstructionsPerFrame("minimal", problem) : std::nullopt;
    std::printf("\ninstructions per frame in user space (callgrind, %d frames at %s):\n",
                InstructionsPlan().MeasuredFrames(), SizeName(InstructionsPlan().Sizes[0]).c_str());
    if (!program || !minimal) {
        std::printf("  not measured: %s\n", problem.c_str());
        return;
    }
    std::printf("  program %.0f, minimal %.0f, program / minimal %.2f\n", *program, *minimal,
                *program / *minimal);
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

// The role of a run under callgrind, on the server of the run that started
// it: the program or the minimal frame alone, counting only measured frames.
int RunForInstructions(std::string_view role) {
    if (role == "program") {
        MeasureOnX(InstructionsPlan(), nullptr, false);
        return 0;
    }
    if (role == "minimal") {
        Meter meter(nullptr);
        bench::MinimalXFrame frame(std::getenv("DISPLAY"));
        const Plan plan = InstructionsPlan();
        for (int block = 0; block < plan.Blocks; ++block) {
            MeasureMinimal(frame, plan.BlockFrames, meter);
        }
        return 0;
    }
    static_cast<void>(
        std::fprintf(stderr, "unknown role %.*s\n", static_cast<int>(role.size()), role.data()));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    Plan plan = DefaultPlan();
    bool instructions = true;
    bool eachRound = false;
    bool weston = true;
    for (const std::string_view argument : arguments) {
        constexpr std::string_view kRole = "--instructions-of=";
        constexpr std::string_view kRounds = "--rounds=";
        if (argument.starts_with(kRole)) {
            return RunForInstructions(argument.substr(kRole.size()));
        }
        if (argument.starts_with(kRounds)) {
            const std::string_view value = argument.substr(kRounds.size());
            std::from_chars(value.data(), value.data() + value.size(), plan.Rounds);
            plan.Rounds = std::max(1, plan.Rounds);
        } else if (argument == "--no-instructions") {
            instructions = false;
        } else if (argument == "--no-weston") {
            weston = false;
        } else if (argument == "--each-round") {
            eachRound = true;
        } else {
            static_cast<void>(std::fprintf(stderr,
                                           "usage: frame_cycle_bench [--rounds=N] "
                                           "[--no-instructions] [--no-weston] "
                                           "[--each-round]\n"));
            return 2;
        }
    }

    const testsupport::XServer server({kScreen.Width, kScreen.Height, false});
    UseX(server.Display());
    const bench::CpuTime serverCpu = bench::CpuTime::Process(server.Pid());
    bench::AttributeAllocations();
    Measurements measurements = MeasureOnX(plan, &serverCpu, true);
    if (weston) {
        measurements.Weston = MeasureOnWeston(plan);
        // The runs under callgrind are on the X server again.
        UseX(server.Display());
    }
    Print(plan, measurements);
    if (eachRound) {
        PrintEachRound(plan, measurements);
    }
    if (instructions) {
        PrintInstructions();
    }
    std::printf("\npeak resident memory: %.1f MiB\n",
                static_cast<double>(PeakResidentKiB()) / 1024);
    return 0;
}
