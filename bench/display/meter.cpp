// The steady clock of the meter, read without allocating.
#include "bench/display/meter.h"

#include <chrono>

namespace bench {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace bench
