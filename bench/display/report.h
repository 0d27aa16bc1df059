// The figures as the benchmark prints them: per frame, medians over the
// rounds with their spread, the program beside the minimal frame.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "bench/display/plan.h"
#include "bench/display/resident_memory.h"
#include "bench/display/wayland_figures.h"
#include "bench/display/x_figures.h"

namespace bench {

// By round: the program's, and the minimal frame's measured beside it.
template <class Cost>
struct Beside {
    std::vector<Cost> Program, Minimal;
};

// One way of showing the window on weston.
struct WestonCase {
    std::string Name;  // "maximised 1920x1080": how, and the client size it got
    Beside<WaylandFrameCost> Rounds;
};

struct Measurements {
    std::vector<Beside<XFrameCost>> X;  // by size of the plan
    std::vector<WestonCase> Weston;     // empty when not measured
};

// How the rounds went, above the tables.
void PrintPlan(const Plan& plan);
void PrintX(const Plan& plan, const std::vector<Beside<XFrameCost>>& x);
void PrintWeston(const std::vector<WestonCase>& weston);
// One line a measurement, to put several runs together: "round", its
// number, the measurement, then its figures in the order of the tables.
void PrintEachRound(const Plan& plan, const Measurements& m);
void PrintMemory(const std::string& program, std::chrono::seconds duration,
                 const std::vector<ResidentMemory>& memory);
// Instructions per frame under callgrind; problem says why when there are
// none.
void PrintInstructions(const Plan& plan, std::optional<double> program,
                       std::optional<double> minimal, const std::string& problem);
// Of this benchmark's own process.
void PrintPeakResident();

}  // namespace bench
