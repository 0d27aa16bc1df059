// The running frame cycle of Form1, in this process, on a private Xvfb
// without a window manager and on private headless westons (pixman
// renderer), each time side by side with a minimal frame on the same server.
// Each round measures the program after a warm-up that is not counted, in
// short blocks of frames that take turns with blocks of the minimal frame;
// the figures are per frame (a tick of the 10 ms timer), as medians over the
// rounds with their spread: the CPU time of this thread and of the server
// (from the scheduler's accounting), the heap allocations and the frame
// rate, and the program's CPU time as a ratio to the minimal frame's beside
// it, which cancels most of what other work on the machine adds.
//
// On X, at three window sizes, also the requests and bytes sent to the
// server, by kind (exact, read from the request stream). On weston, one
// compositor for each size with the window maximised there, and one with the
// window restored; also the whole desktop's CPU time (the program's and the
// compositor's), the commits and frame callbacks asked for a second, and the
// allocations split into the program's own, libwayland's and the rest.
//
// Then what the desktop pays for the caption, where others draw the title
// bar: on an Xvfb with openbox (or the window manager --x-window-manager
// names) and on a headless sway, every caption change handed over beside
// the program's pace and beside no title at all (see caption_pace.h).
//
// Then the resident memory of the program binary itself, run at each size
// on a server of its own of each kind; instructions in user space from two
// short runs of this executable under callgrind; and this process's peak
// resident memory.
//
// Options: --rounds=N (7 by default), --memory-seconds=N (how long the
// program runs before its memory is read, 60 by default), --no-weston,
// --no-caption-pace, --x-window-manager="COMMAND ARGUMENTS" (the caption's
// window manager on X, openbox by default), --no-memory, --no-instructions,
// and --each-round, which adds a line for every round, to put several runs
// together.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/display/caption_pace.h"
#include "bench/display/counting_malloc.h"
#include "bench/display/cpu_time.h"
#include "bench/display/form_runner.h"
#include "bench/display/instructions.h"
#include "bench/display/minimal_wayland_frame.h"
#include "bench/display/minimal_x_frame.h"
#include "bench/display/report.h"
#include "bench/display/resident_memory.h"
#include "bench/display/settings.h"
#include "display/main_window.h"
#include "tests/support/process.h"
#include "tests/support/weston.h"
#include "tests/support/x_server.h"

namespace bench {
namespace {

struct Options {
    Plan Frames = DefaultPlan();
    std::chrono::seconds MemorySeconds = kDefaultMemorySeconds;
    bool Weston = true;
    bool CaptionPace = true;
    std::vector<std::string> XWindowManager;  // openbox when empty
    bool Memory = true;
    bool Instructions = true;
    bool EachRound = false;
    std::optional<std::string> InstructionsOf;  // the role of a run under callgrind
};

// A command's words, split at spaces.
std::vector<std::string> Words(std::string_view command) {
    std::vector<std::string> words;
    while (!command.empty()) {
        const std::size_t end = std::min(command.find(' '), command.size());
        if (end > 0) {
            words.emplace_back(command.substr(0, end));
        }
        command.remove_prefix(std::min(end + 1, command.size()));
    }
    return words;
}

std::optional<Options> Parse(const std::vector<std::string_view>& arguments) {
    Options options;
    const auto number = [](std::string_view text, std::string_view prefix, int& value) {
        if (!text.starts_with(prefix)) {
            return false;
        }
        text.remove_prefix(prefix.size());
        std::from_chars(text.data(), text.data() + text.size(), value);
        return true;
    };
    for (const std::string_view argument : arguments) {
        int seconds = static_cast<int>(options.MemorySeconds.count());
        if (number(argument, "--rounds=", options.Frames.Rounds)) {
            options.Frames.Rounds = std::max(1, options.Frames.Rounds);
        } else if (number(argument, "--memory-seconds=", seconds)) {
            options.MemorySeconds = std::chrono::seconds(std::max(0, seconds));
        } else if (argument.starts_with("--instructions-of=")) {
            options.InstructionsOf = argument.substr(argument.find('=') + 1);
        } else if (argument == "--no-weston") {
            options.Weston = false;
        } else if (argument == "--no-caption-pace") {
            options.CaptionPace = false;
        } else if (argument.starts_with("--x-window-manager=")) {
            options.XWindowManager = Words(argument.substr(argument.find('=') + 1));
        } else if (argument == "--no-memory") {
            options.Memory = false;
        } else if (argument == "--no-instructions") {
            options.Instructions = false;
        } else if (argument == "--each-round") {
            options.EachRound = true;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// Makes this process a client of the X server at display only, whatever
// compositor the environment names.
void UseX(const std::string& display) {
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
}

// The program and, unless told not to, the minimal frame on the X server
// that DISPLAY names, by size of the plan.
std::vector<Beside<XFrameCost>> MeasureOnX(const Plan& plan, const CpuTime* serverCpu,
                                           bool withMinimal) {
    const std::string display = std::getenv("DISPLAY");
    platform::SteadyClock clock;
    const platform::NumberFormat format;
    const auto window = platform::OpenWindow(display::kForm1Design, clock);
    display::Form1 form(*window, clock, format);
    const testsupport::XClient client(display);
    std::optional<xcb_window_t> id;
    // Made at its first block, so that its window is above the program's.
    std::unique_ptr<MinimalXFrame> minimal;
    Meter<XCounter> programMeter(serverCpu);
    Meter<XCounter> minimalMeter(serverCpu);
    std::vector<Beside<XFrameCost>> bySize(plan.Sizes.size());
    Backend backend;
    backend.Resize = [&](Size size) {
        if (!id) {
            id = client.FindWindow(display::kForm1Design.Class, kWindowDeadline);
        }
        if (id) {
            client.Resize(*id, size.Width, size.Height);
        }
    };
    if (withMinimal) {
        backend.Minimal = [&](int frames) {
            if (!minimal) {
                minimal = std::make_unique<MinimalXFrame>(display);
            }
            RunMinimalBlock(*minimal, frames, minimalMeter);
        };
    }
    backend.SizeDone = [&](std::size_t size) {
        bySize[size].Program.push_back(programMeter.Take());
        if (withMinimal) {
            bySize[size].Minimal.push_back(minimalMeter.Take());
        }
    };
    FormRunner runner(*window, form, plan, backend, programMeter);
    window->Run(runner);
    return bySize;
}

// The program on a weston of its own with an output of the given size,
// shown as the design says, beside the minimal Wayland frame. A Wayland
// client cannot be resized from outside: the plan's one size stands for the
// output's.
WestonCase MeasureOnWeston(const Plan& plan, Size output, const platform::WindowDesign& design,
                           const std::string& how) {
    const testsupport::Weston weston({.Width = output.Width, .Height = output.Height});
    weston.BecomeClient();
    const CpuTime serverCpu = CpuTime::Process(weston.Pid());
    platform::SteadyClock clock;
    const platform::NumberFormat format;
    const auto window = platform::OpenWindow(design, clock);
    display::Form1 form(*window, clock, format);
    std::unique_ptr<MinimalWaylandFrame> minimal;  // above the program's window, as on X
    Meter<WaylandCounter> programMeter(&serverCpu);
    Meter<WaylandCounter> minimalMeter(&serverCpu);
    WestonCase result;
    Backend backend;
    backend.Resize = [](Size) {};
    backend.Minimal = [&](int frames) {
        if (!minimal) {
            minimal = std::make_unique<MinimalWaylandFrame>();
        }
        RunMinimalBlock(*minimal, frames, minimalMeter, kCompositorLagTicks);
    };
    backend.SizeDone = [&](std::size_t) {
        result.Rounds.Program.push_back(programMeter.Take());
        result.Rounds.Minimal.push_back(minimalMeter.Take());
    };
    Plan one = plan;
    one.Sizes = {output};
    FormRunner runner(*window, form, one, backend, programMeter);
    window->Run(runner);
    result.Name = how + " " + SizeName({window->ClientWidth(), window->ClientHeight()});
    return result;
}

// Maximised on an output of each size with room for the title bar, and
// restored at the designed size.
std::vector<WestonCase> MeasureOnWestons(const Plan& plan) {
    std::vector<WestonCase> cases;
    for (const Size size : plan.Sizes) {
        cases.push_back(MeasureOnWeston(plan, {size.Width, size.Height + kWestonTitleBar},
                                        display::kForm1Design, "maximised"));
    }
    platform::WindowDesign restored = display::kForm1Design;
    restored.Maximised = false;
    cases.push_back(MeasureOnWeston(plan, kRestoredOutput, restored, "restored"));
    return cases;
}

// Instructions per frame of a run of this executable under callgrind, in
// the given role; nothing, and why in problem, when there is none.
std::optional<double> InstructionsPerFrame(std::string_view role, std::string& problem) {
    const auto total = CountInstructions({"--instructions-of=" + std::string(role)}, problem);
    if (!total) {
        return std::nullopt;
    }
    return static_cast<double>(*total) / InstructionsPlan().MeasuredFrames();
}

// The role of a run under callgrind, on the server of the run that started
// it: the program or the minimal frame alone, counting only measured frames.
int RunForInstructions(std::string_view role) {
    const Plan plan = InstructionsPlan();
    if (role == "program") {
        MeasureOnX(plan, nullptr, false);
        return 0;
    }
    if (role == "minimal") {
        Meter<XCounter> meter(nullptr);
        MinimalXFrame frame(std::getenv("DISPLAY"));
        for (int block = 0; block < plan.Blocks; ++block) {
            RunMinimalBlock(frame, plan.BlockFrames, meter);
        }
        return 0;
    }
    static_cast<void>(
        std::fprintf(stderr, "unknown role %.*s\n", static_cast<int>(role.size()), role.data()));
    return 2;
}

int Run(const Options& options) {
    if (options.InstructionsOf) {
        return RunForInstructions(*options.InstructionsOf);
    }
    const Plan& plan = options.Frames;
    const testsupport::XServer server({kXScreen.Width, kXScreen.Height, false});
    UseX(server.Display());
    const CpuTime serverCpu = CpuTime::Process(server.Pid());
    AttributeAllocations();
    Measurements measurements;
    measurements.X = MeasureOnX(plan, &serverCpu, true);
    PrintPlan(plan);
    PrintX(plan, measurements.X);
    static_cast<void>(std::fflush(stdout));
    if (options.CaptionPace) {
        const Plan pace = CaptionPacePlan(plan.Rounds);
        const std::vector<CaptionPaceCase> cases{
            MeasureCaptionPaceOnX(pace, options.XWindowManager), MeasureCaptionPaceOnSway(pace)};
        UseX(server.Display());
        PrintCaptionPace(pace, cases);
        static_cast<void>(std::fflush(stdout));
    }
    if (options.Weston) {
        measurements.Weston = MeasureOnWestons(plan);
        // The runs under callgrind are on the X server again.
        UseX(server.Display());
        PrintWeston(measurements.Weston);
    }
    if (options.EachRound) {
        PrintEachRound(plan, measurements);
    }
    static_cast<void>(std::fflush(stdout));
    if (options.Memory) {
        const std::string program = testsupport::ProgramPath();
        PrintMemory(program, options.MemorySeconds,
                    MeasureResidentMemory(program, plan.Sizes, options.MemorySeconds));
        static_cast<void>(std::fflush(stdout));
    }
    if (options.Instructions) {
        std::string problem;
        const auto program = InstructionsPerFrame("program", problem);
        const auto minimal = program ? InstructionsPerFrame("minimal", problem) : std::nullopt;
        PrintInstructions(InstructionsPlan(), program, minimal, problem);
    }
    PrintPeakResident();
    return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    const auto options = bench::Parse({argv + 1, argv + argc});
    if (!options) {
        static_cast<void>(std::fprintf(
            stderr,
            "usage: frame_cycle_bench [--rounds=N] "
            "[--memory-seconds=N] [--no-weston] [--no-caption-pace] "
            "[--x-window-manager=COMMAND] [--no-memory] [--no-instructions] [--each-round]\n"));
        return 2;
    }
    return bench::Run(*options);
}
