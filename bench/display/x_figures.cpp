// Adds up the request stream of every span and divides by the frames.
#include "bench/display/x_figures.h"

namespace bench {

// StartCountingX clears the traffic, so what comes back is this span's alone and is added whole,
// with nothing subtracted.
void XCounter::Stop() {
    const XTraffic traffic = StopCountingX();
    sum_.Requests += traffic.Requests;
    sum_.Bytes += traffic.Bytes;
    for (std::size_t op = 0; op < traffic.ByOpcode.size(); ++op) {
        sum_.ByOpcode[op] += traffic.ByOpcode[op];
    }
    // One misaligned span marks the whole sum until Take resets it.
    sum_.Aligned = sum_.Aligned && traffic.Aligned;
}

// The seconds go unused: these figures are all per frame.
XCounter::Figures XCounter::Take(int frames, double) {
    const double n = frames;
    Figures figures;
    figures.Requests = static_cast<double>(sum_.Requests) / n;
    figures.Bytes = static_cast<double>(sum_.Bytes) / n;
    for (std::size_t op = 0; op < figures.ByOpcode.size(); ++op) {
        figures.ByOpcode[op] = static_cast<double>(sum_.ByOpcode[op]) / n;
    }
    figures.Aligned = sum_.Aligned;
    sum_ = XTraffic{};
    return figures;
}

}  // namespace bench
