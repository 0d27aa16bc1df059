// Never run, only inspected: a copy into a buffer of known size by a length
// that only the run would know. A build that fortifies libc calls turns it
// into the checking strncpy, which the hardening test looks for; the program
// itself may have no such call left, when the compiler proved all of its
// calls safe.
#include <cstddef>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    char name[16] = {};
    if (argc > 1) {
        std::strncpy(name, argv[1], static_cast<std::size_t>(argc) * 8);
        name[sizeof name - 1] = '\0';
    }
    return std::puts(name) < 0 ? 1 : 0;
}
