// Never run but to ask what it was built for, otherwise only inspected: a
// copy into a buffer of known size by a length that only the run would know.
// A build that fortifies libc calls turns it into the checking strncpy,
// which the hardening test looks for; the program itself may have no such
// call left, when the compiler proved all of its calls safe.
#include <cstddef>
#include <cstdio>
#include <cstring>

// Whether the flags the probe was built with ask glibc to fortify: they
// optimise and define _FORTIFY_SOURCE above 0, whatever the build type is
// called.
#if defined(__OPTIMIZE__) && defined(_FORTIFY_SOURCE) && _FORTIFY_SOURCE > 0
constexpr bool kFortifyAsked = true;
#else
constexpr bool kFortifyAsked = false;
#endif

int main(int argc, char** argv) {
    if (argc == 1) {
        return std::puts(kFortifyAsked ? "fortify asked" : "fortify not asked") < 0 ? 1 : 0;
    }
    char name[16] = {};
    std::strncpy(name, argv[1], static_cast<std::size_t>(argc) * 8);
    name[sizeof name - 1] = '\0';
    return std::puts(name) < 0 ? 1 : 0;
}
