// The simulation's share of one frame: the attraction pass, then the motion
// pass, on the starting scene at the designed drawing-area size.
#include <benchmark/benchmark.h>

#include "simulation/bodies.h"

namespace {

constexpr float kW = 885;
constexpr float kH = 717;
constexpr int kWarmUpFrames = 1000;

void SimulationFrame(benchmark::State& state) {
    simulation::Bodies bodies{};
    simulation::BuildScene(bodies, kW, kH);
    // Start from a scene in full motion, not the still first frames.
    for (int frame = 0; frame < kWarmUpFrames; ++frame) {
        simulation::StepFrame(bodies, kW, kH);
    }
    for (auto _ : state) {
        simulation::AttractionPass(bodies);
        simulation::MovePass(bodies, kW, kH);
        benchmark::DoNotOptimize(bodies);
    }
}
BENCHMARK(SimulationFrame)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
