// Tables in fixed columns, each figure as "median [min-max]" over the rounds.
#include "bench/display/report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>

#include "bench/display/settings.h"
#include "bench/display/spread.h"
#include "platform/x11/protocol_names.h"

namespace bench {
namespace {

// The program's figure over the minimal frame's, round by round.
template <class Cost, class Field>
Spread Ratio(const Beside<Cost>& beside, Field field) {
    // Dividing within a round keeps the two figures that were measured under the same conditions
    // together. Program 10 and 30 over minimal 5 and 10 give 2 and 3, hence a median of 2.5,
    // whereas dividing the two medians would give 2.67. Rounds that only one side has are left
    // out.
    std::vector<double> values;
    for (std::size_t r = 0; r < beside.Program.size() && r < beside.Minimal.size(); ++r) {
        values.push_back(field(beside.Program[r]) / field(beside.Minimal[r]));
    }
    return Of(std::move(values));
}

// Fields of every backend's frame.
double Client(const FrameCost& c) { return c.ClientMicroseconds; }
double Server(const FrameCost& c) { return c.ServerMicroseconds; }
// Added within each round, so the printed median and extremes are those of the sums; adding the
// separate medians could give another number.
double Desktop(const FrameCost& c) { return c.ClientMicroseconds + c.ServerMicroseconds; }

// ---- X -----------------------------------------------------------------------

void PrintXRow(const std::string& name, const std::vector<XFrameCost>& rounds) {
    // The order of the figures must match the headings in PrintX. The temporary strings behind
    // each c_str live until the whole printf call has ended.
    std::printf(
        "%-18s%s%s%s%s%s%s\n", name.c_str(),
        Format(Of(rounds, [](const XFrameCost& c) { return c.Backend.Requests; }), 2).c_str(),
        Format(Of(rounds, [](const XFrameCost& c) { return c.Backend.Bytes; }), 1).c_str(),
        Format(Of(rounds, [](const XFrameCost& c) { return Client(c.Frame); }), 1).c_str(),
        Format(Of(rounds, [](const XFrameCost& c) { return Server(c.Frame); }), 1).c_str(),
        Format(Of(rounds, [](const XFrameCost& c) { return c.Frame.Allocations; }), 2).c_str(),
        Format(Of(rounds, [](const XFrameCost& c) { return c.Frame.FramesPerSecond; }), 1).c_str());
}

// The requests of a frame by kind, averaged over all rounds.
void PrintKinds(const std::string& name, const std::vector<XFrameCost>& rounds) {
    // Unlike the other tables this gives a plain mean, without a spread.
    std::printf("  %-18s", name.c_str());
    // The counter is wider than the one-byte opcode, since a byte could never reach 256 and the
    // loop would not end.
    for (std::size_t op = 0; op < 256; ++op) {
        double sum = 0;
        for (const XFrameCost& cost : rounds) {
            sum += cost.Backend.ByOpcode[op];
        }
        // Kinds that occurred in no round are passed over. With no rounds at all every sum is
        // zero, so the division below is never reached with a count of zero.
        if (sum == 0) {
            continue;
        }
        const char* kind = platform::x11::RequestName(static_cast<std::uint8_t>(op));
        // RequestName may return null, and such a request is then shown by its number.
        const std::string label = kind != nullptr ? kind : "opcode " + std::to_string(op);
        std::printf(" %s %.2f", label.c_str(), sum / static_cast<double>(rounds.size()));
    }
    std::printf("\n");
}

// ---- Wayland -----------------------------------------------------------------

void PrintWestonRow(const std::string& name, const std::vector<WaylandFrameCost>& rounds) {
    using C = WaylandFrameCost;
    // Seven figures in the order of the headings in PrintWeston; the third is the sum of the first
    // two, taken per round.
    std::printf(
        "%-18s%s%s%s%s%s%s%s\n", name.c_str(),
        Format(Of(rounds, [](const C& c) { return Client(c.Frame); }), 1).c_str(),
        Format(Of(rounds, [](const C& c) { return Server(c.Frame); }), 1).c_str(),
        Format(Of(rounds, [](const C& c) { return Desktop(c.Frame); }), 1).c_str(),
        Format(Of(rounds, [](const C& c) { return c.Frame.Allocations; }), 2).c_str(),
        Format(Of(rounds, [](const C& c) { return c.Frame.FramesPerSecond; }), 1).c_str(),
        Format(Of(rounds, [](const C& c) { return c.Backend.CommitsPerSecond; }), 1).c_str(),
        Format(Of(rounds, [](const C& c) { return c.Backend.FrameCallbacksPerSecond; }), 1)
            .c_str());
}

// Splits only the program's allocations; the minimal frame's total already stands in the main
// table.
void PrintWestonAllocations(const std::vector<WestonCase>& weston) {
    using C = WaylandFrameCost;
    std::printf("\nallocations per frame on weston, by who called malloc:\n");
    std::printf("%-18s%20s%20s%20s\n", "", "program", "libwayland", "others");
    for (const WestonCase& w : weston) {
        const auto& rounds = w.Rounds.Program;
        std::printf(
            "%-18s%s%s%s\n", w.Name.c_str(),
            Format(Of(rounds, [](const C& c) { return c.Backend.OwnAllocations; }), 2).c_str(),
            Format(Of(rounds, [](const C& c) { return c.Backend.WaylandAllocations; }), 2).c_str(),
            Format(Of(rounds,
                      [](const C& c) {
                          // What neither the program nor libwayland accounts for is the remainder
                          // of the round's total: 12 in all, with 7 own and 4 from libwayland,
                          // leave 1 for others.
                          return c.Frame.Allocations - c.Backend.OwnAllocations -
                                 c.Backend.WaylandAllocations;
                      }),
                   2)
                .c_str());
    }
}

}  // namespace

// The measured frames are the block length times the number of blocks, so 5 blocks of 100 print as
// 500, and the warm-up is given apart.
void PrintPlan(const Plan& plan) {
    std::printf(
        "The frame cycle of Form1, %d rounds; at each size %d frames after %d of warm-up, in "
        "blocks of %d that take turns\nwith as many minimal frames. A frame is a tick of the "
        "10 ms timer; per frame, median [min-max] over the rounds.\n\n",
        plan.Rounds, plan.MeasuredFrames(), plan.WarmUpFrames, plan.BlockFrames);
}

// The results are matched to the plan's sizes by index, so x needs an entry for each size, and at
// least one entry for the request kinds of the minimal frame.
void PrintX(const Plan& plan, const std::vector<Beside<XFrameCost>>& x) {
    std::printf(
        "On Xvfb %dx%d, no window manager, beside a minimal X frame (a 10 ms timer, one "
        "1-pixel request, a flush).\n",
        kXScreen.Width, kXScreen.Height);
    std::printf("%-18s%20s%20s%20s%20s%20s%20s\n", "frame", "requests", "bytes", "client us",
                "server us", "allocations", "frames/s");
    for (std::size_t s = 0; s < plan.Sizes.size(); ++s) {
        PrintXRow("program " + SizeName(plan.Sizes[s]), x[s].Program);
        PrintXRow("  minimal beside", x[s].Minimal);
    }

    std::printf("\nprogram / minimal frame beside it, CPU time:\n");
    std::printf("%-18s%20s%20s\n", "", "client", "server");
    for (std::size_t s = 0; s < plan.Sizes.size(); ++s) {
        std::printf(
            "%-18s%s%s\n", ("program " + SizeName(plan.Sizes[s])).c_str(),
            Format(Ratio(x[s], [](const XFrameCost& c) { return Client(c.Frame); }), 2).c_str(),
            Format(Ratio(x[s], [](const XFrameCost& c) { return Server(c.Frame); }), 2).c_str());
    }

    std::printf("\nrequests per frame by kind:\n");
    for (std::size_t s = 0; s < plan.Sizes.size(); ++s) {
        PrintKinds("program " + SizeName(plan.Sizes[s]), x[s].Program);
    }
    // The minimal frame's window has the same few pixels whatever size the program takes, so its
    // requests are listed once, from the first size.
    PrintKinds("minimal", x.front().Minimal);

    // A single misaligned round, of the program or of the minimal frame, is enough to clear this
    // for good. The warning comes after the tables, which are printed in either case.
    bool aligned = true;
    for (const Beside<XFrameCost>& beside : x) {
        // Looping over pointers visits both lists without copying them.
        for (const auto* rounds : {&beside.Program, &beside.Minimal}) {
            for (const XFrameCost& cost : *rounds) {
                aligned = aligned && cost.Backend.Aligned;
            }
        }
    }
    if (!aligned) {
        std::printf("WARNING: a request stream was cut mid-request; the counts are unreliable\n");
    }
}

// An empty list still prints the headings, with no rows and no warning, so a caller that did not
// measure weston should not call this.
void PrintWeston(const std::vector<WestonCase>& weston) {
    std::printf(
        "\nOn headless weston (pixman), a compositor for each way of showing the window, beside "
        "a minimal Wayland frame\n(a 10 ms timer, one pixel damaged, committed on the frame "
        "callback); callbacks are the frame callbacks asked for.\n");
    std::printf("%-18s%20s%20s%20s%20s%20s%20s%20s\n", "frame", "program us", "compositor us",
                "sum us", "allocations", "frames/s", "commits/s", "callbacks/s");
    for (const WestonCase& w : weston) {
        PrintWestonRow(w.Name, w.Rounds.Program);
        PrintWestonRow("  minimal beside", w.Rounds.Minimal);
    }

    using C = WaylandFrameCost;
    std::printf("\nprogram / minimal frame beside it, on weston:\n");
    std::printf("%-18s%20s%20s%20s%20s\n", "", "program CPU", "compositor CPU", "sum CPU",
                "commits/s");
    // The ratio for the sum compares whole costs and cannot be read off the two before it: 30 and
    // 10 against 10 and 10 give 3.00 and 1.00, but 40 against 20 gives 2.00.
    for (const WestonCase& w : weston) {
        std::printf(
            "%-18s%s%s%s%s\n", w.Name.c_str(),
            Format(Ratio(w.Rounds, [](const C& c) { return Client(c.Frame); }), 2).c_str(),
            Format(Ratio(w.Rounds, [](const C& c) { return Server(c.Frame); }), 2).c_str(),
            Format(Ratio(w.Rounds, [](const C& c) { return Desktop(c.Frame); }), 2).c_str(),
            Format(Ratio(w.Rounds, [](const C& c) { return c.Backend.CommitsPerSecond; }), 2)
                .c_str());
    }
    PrintWestonAllocations(weston);

    // Only the minimal frame is checked, as it is there to commit; one round without a counted
    // commit raises the warning.
    bool counted = true;
    for (const WestonCase& w : weston) {
        for (const C& cost : w.Rounds.Minimal) {
            counted = counted && cost.Backend.CommitsPerSecond > 0;
        }
    }
    if (!counted) {
        std::printf(
            "WARNING: commits of the minimal frame went uncounted; the counts are unreliable\n");
    }
}

// Meant for reading by a program: fields are separated by single spaces, so no name may contain
// one, and rounds count from 0. Sizes are looked up by the index of the X results, so the plan
// must have at least as many.
void PrintEachRound(const Plan& plan, const Measurements& m) {
    std::printf("\n");
    const auto x = [](std::size_t round, const std::string& name, const XFrameCost& c) {
        std::printf("round %zu %s %.3f %.1f %.2f %.2f %.3f %.2f\n", round, name.c_str(),
                    c.Backend.Requests, c.Backend.Bytes, c.Frame.ClientMicroseconds,
                    c.Frame.ServerMicroseconds, c.Frame.Allocations, c.Frame.FramesPerSecond);
    };
    for (std::size_t s = 0; s < m.X.size(); ++s) {
        const Beside<XFrameCost>& beside = m.X[s];
        // A round is printed only when both sides have it, which keeps the lines in pairs.
        for (std::size_t r = 0; r < beside.Program.size() && r < beside.Minimal.size(); ++r) {
            x(r, "program-" + SizeName(plan.Sizes[s]), beside.Program[r]);
            x(r, "minimal-" + SizeName(plan.Sizes[s]), beside.Minimal[r]);
        }
    }
    // The sum column of the table is not repeated, since it is the first two figures added.
    const auto wayland = [](std::size_t round, const std::string& name, const WaylandFrameCost& c) {
        std::printf("round %zu %s %.2f %.2f %.3f %.2f %.1f %.1f\n", round, name.c_str(),
                    c.Frame.ClientMicroseconds, c.Frame.ServerMicroseconds, c.Frame.Allocations,
                    c.Frame.FramesPerSecond, c.Backend.CommitsPerSecond,
                    c.Backend.FrameCallbacksPerSecond);
    };
    for (const WestonCase& w : m.Weston) {
        std::string name = w.Name;
        // "maximised 1920x1080" becomes "maximised-1920x1080", which makes the printed name
        // "weston-maximised-1920x1080-program", a single field.
        std::replace(name.begin(), name.end(), ' ', '-');
        const Beside<WaylandFrameCost>& beside = w.Rounds;
        for (std::size_t r = 0; r < beside.Program.size() && r < beside.Minimal.size(); ++r) {
            wayland(r, "weston-" + name + "-program", beside.Program[r]);
            wayland(r, "weston-" + name + "-minimal", beside.Minimal[r]);
        }
    }
}

void PrintMemory(const std::string& program, std::chrono::seconds duration,
                 const std::vector<ResidentMemory>& memory) {
    std::printf(
        "\nresident memory of the program (%s) after %lld s at each size, on a server of its "
        "own, MiB;\nanon is its private memory (the heap, and the surfaces' images on Wayland), "
        "file the pages of the binary and its\nlibraries, shmem shared memory (the window "
        "buffers on Wayland), peak the most resident at any time:\n",
        program.c_str(), static_cast<long long>(duration.count()));
    std::printf("%-18s%10s%10s%10s%10s%10s\n", "", "resident", "anon", "file", "shmem", "peak");
    // The kernel's figures are in KiB: 4404 becomes 4.3 MiB.
    const auto mib = [](long kib) { return static_cast<double>(kib) / 1024; };
    // The list holds X and weston in turn for each size; going through it once per server groups
    // the rows by server and keeps the sizes in order. An entry with another server name would not
    // be printed.
    for (const char* server : {"X", "weston"}) {
        for (const ResidentMemory& r : memory) {
            if (r.Server != server) {
                continue;
            }
            const std::string name = r.Server + " " + SizeName(r.Client);
            // With a problem set, the numbers may never have been filled in, so the reason takes
            // their place.
            if (!r.Problem.empty()) {
                std::printf("%-18s not measured: %s\n", name.c_str(), r.Problem.c_str());
                continue;
            }
            std::printf("%-18s%10.1f%10.1f%10.1f%10.1f%10.1f\n", name.c_str(), mib(r.RssKiB),
                        mib(r.AnonKiB), mib(r.FileKiB), mib(r.ShmemKiB), mib(r.PeakKiB));
        }
    }
}

// The heading names the first size of the plan, which therefore must have one, even when there are
// no figures to print.
void PrintInstructions(const Plan& plan, std::optional<double> program,
                       std::optional<double> minimal, const std::string& problem) {
    std::printf("\ninstructions per frame in user space (callgrind, %d frames at %s on Xvfb):\n",
                plan.MeasuredFrames(), SizeName(plan.Sizes[0]).c_str());
    // Both counts are needed for the ratio, so when one is missing the other is not shown either.
    if (!program || !minimal) {
        std::printf("  not measured: %s\n", problem.c_str());
        return;
    }
    // For instance, 300000 against 20000 instructions prints a ratio of 15.00.
    std::printf("  program %.0f, minimal %.0f, program / minimal %.2f\n", *program, *minimal,
                *program / *minimal);
}

// The kernel keeps this figure as a high-water mark, so a call covers only what came before it and
// belongs at the end of a run. If the status cannot be opened, the loop ends at once and nothing
// is printed.
void PrintPeakResident() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // After the six characters of the label, stol skips the blanks and stops at the unit,
            // so 204800 kB prints as 200.0 MiB.
            std::printf("\npeak resident memory of this benchmark: %.1f MiB\n",
                        static_cast<double>(std::stol(line.substr(6))) / 1024);
        }
    }
}

}  // namespace bench
