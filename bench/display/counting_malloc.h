#pragma once

#include <cstdint>

namespace bench {
// Calls to malloc, calloc, realloc and the aligned allocators so far.
std::uint64_t Allocations();

// Of those, the calls made straight from the program's own code (this
// executable, or the C++ library's operator new that the program's code
// calls) and straight from libwayland-client, counted from the moment
// AttributeAllocations found where those lie in memory (call it once the
// libraries are loaded).
void AttributeAllocations();
std::uint64_t OwnAllocations();
std::uint64_t WaylandAllocations();
}  // namespace bench
