// Compiled and linked, never run: enough code for every option to act on
// (a buffer on the stack for its protector, a libc call to fortify,
// floating-point arithmetic).
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    char name[16] = {};
    if (argc > 1) {
        std::strncpy(name, argv[1], sizeof name - 1);
    }
    const double scale = 1.5 * static_cast<double>(argc);
    return std::printf("%s %f\n", name, scale) < 0 ? 1 : 0;
}
