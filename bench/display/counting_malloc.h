#pragma once

#include <cstdint>

namespace bench {
// Calls to malloc, calloc, realloc and the aligned allocators so far.
std::uint64_t Allocations();
}  // namespace bench
