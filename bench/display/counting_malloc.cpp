// Counts every call into the C allocator of this process, libraries
// included, by standing in for malloc and friends and passing on to glibc.
#include "bench/display/counting_malloc.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <link.h>

// glibc's own entry points under their reserved names: the one way for a
// stand-in malloc to pass calls on.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {
// Each allocating entry point below adds one to a process-wide total, classifies the call by its
// return address and hands the request to glibc. The classes are address ranges of executable
// code, which AttributeAllocations has FindCode record from the loaded objects; before that, only
// the total grows. The counters are relaxed atomics, so calls from several threads are counted
// without loss but order no other memory. Frees are passed on uncounted.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {
std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> own{0};
std::atomic<std::uint64_t> wayland{0};

// The executable code of a loaded object, as addresses.
struct Range {
    std::uintptr_t Begin = 0, End = 0;
    // The end is exclusive, so a range still at its default of 0 to 0 holds no address, and an
    // object that was not found attracts no calls.
    bool Holds(std::uintptr_t address) const { return address >= Begin && address < End; }
};
constexpr std::size_t kOwnRanges = 2;  // the executable and libstdc++
std::array<Range, kOwnRanges> ownCode{};
Range waylandCode{};
std::atomic<bool> attributing{false};

// Returns 0 in every case, because any other value would stop dl_iterate_phdr before it reached
// the remaining objects.
int FindCode(dl_phdr_info* info, std::size_t, void*) {
    const char* name = info->dlpi_name;
    // The dynamic linker reports the main executable with an empty name.
    const bool executable = name == nullptr || *name == '\0';
    const bool cxx = name != nullptr && std::strstr(name, "libstdc++") != nullptr;
    const bool client = name != nullptr && std::strstr(name, "libwayland-client") != nullptr;
    if (!executable && !cxx && !client) {
        return 0;
    }
    Range code;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD && (header.p_flags & PF_X) != 0) {
            // Segment addresses are relative to where the object was loaded: a base of 0x70000000,
            // an offset of 0x1000 and a size of 0x500 give 0x70001000 up to, not including,
            // 0x70001500.
            const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
            code = {begin, begin + header.p_memsz};
        }
    }
    if (client) {
        waylandCode = code;
    } else {
        ownCode[executable ? 0 : 1] = code;
    }
    return 0;
}

void Attribute(const void* caller) {
    if (!attributing.load(std::memory_order_relaxed)) {
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    // A caller in none of the ranges, such as another library, shows up in the total alone, so the
    // two classes need not add up to it.
    if (waylandCode.Holds(address)) {
        wayland.fetch_add(1, std::memory_order_relaxed);
    } else if (ownCode[0].Holds(address) || ownCode[1].Holds(address)) {
        own.fetch_add(1, std::memory_order_relaxed);
    }
}
}  // namespace

namespace bench {
std::uint64_t Allocations() { return allocations.load(std::memory_order_relaxed); }
void AttributeAllocations() {
    // The ranges are filled in before the flag is raised, so allocations made during the walk are
    // not classified against half-written ranges.
    dl_iterate_phdr(FindCode, nullptr);
    attributing.store(true);
}
std::uint64_t OwnAllocations() { return own.load(std::memory_order_relaxed); }
std::uint64_t WaylandAllocations() { return wayland.load(std::memory_order_relaxed); }
}  // namespace bench

extern "C" {

void* malloc(std::size_t size) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // The address has to be taken in the entry point itself; one call deeper it would name this
    // file's code instead of the caller's.
    Attribute(__builtin_return_address(0));
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    Attribute(__builtin_return_address(0));
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    Attribute(__builtin_return_address(0));
    return __libc_realloc(pointer, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    Attribute(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** pointer, std::size_t alignment, std::size_t size) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    Attribute(__builtin_return_address(0));
    *pointer = __libc_memalign(alignment, size);
    return *pointer != nullptr ? 0 : 12 /* ENOMEM */;
}

void free(void* pointer) noexcept { __libc_free(pointer); }

}  // extern "C"
