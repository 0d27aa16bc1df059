// The runner's ticks: warm-up, then blocks of measured frames, each followed
// by a block of minimal frames and a gap, size after size, round after round.
#include "bench/display/form_runner.h"

namespace bench {

void FormRunner::Timer() {
    if (!started_) {
        started_ = true;
        backend_.Resize(plan_.Sizes[size_]);
    }
    if (phase_ == Phase::Measure && ticks_ == plan_.BlockFrames) {
        program_.End(plan_.BlockFrames);
        if (backend_.Minimal) {
            backend_.Minimal(plan_.BlockFrames);
        }
        phase_ = Phase::Gap;
        ticks_ = 0;
        if (++block_ == plan_.Blocks && !NextSize()) {
            window_.Close();
            return;
        }
    }
    const int unmeasured = phase_ == Phase::WarmUp ? plan_.WarmUpFrames : kGapTicks;
    if (phase_ != Phase::Measure && ticks_ == unmeasured) {
        phase_ = Phase::Measure;
        ticks_ = 0;
        program_.Begin();
    }
    form_.Timer();
    ++ticks_;
}

bool FormRunner::NextSize() {
    backend_.SizeDone(size_);
    block_ = 0;
    if (++size_ == plan_.Sizes.size()) {
        size_ = 0;
        if (++round_ == plan_.Rounds) {
            return false;
        }
    }
    backend_.Resize(plan_.Sizes[size_]);
    phase_ = Phase::WarmUp;
    return true;
}

}  // namespace bench
