// Instructions executed in user space, counted by valgrind's callgrind: this
// machine has no hardware counters for perf, and callgrind's count is exact
// and the same from run to run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Turns the count on or off when running under callgrind started with
// --collect-atstart=no; does nothing elsewhere.
void CollectInstructions(bool on);

// Runs this executable again under callgrind with the given arguments and
// returns the instructions it collected; nothing, and why in problem, when
// valgrind is missing or the run failed.
std::optional<std::uint64_t> CountInstructions(const std::vector<std::string>& arguments,
                                               std::string& problem);

}  // namespace bench
