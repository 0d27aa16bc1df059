// Measures spans of frames: the wall time, the CPU time of this thread and of
// the server, the heap allocations, and whatever the backend's own counter
// counts. Neither Begin nor End allocates, so neither shows in the
// allocation count; their readings bracket the counted work as closely as
// they can, the backend's counter inside the clocks.
#pragma once

#include <cstdint>

#include "bench/display/counting_malloc.h"
#include "bench/display/cpu_time.h"
#include "bench/display/instructions.h"

namespace bench {

// The spans of measured frames, as the runner marks them: Begin before the
// first frame of a span, End after its last.
class Spans {
  public:
    virtual void Begin() = 0;
    virtual void End(int frames) = 0;

  protected:
    ~Spans() = default;
};

// What a frame costs on any backend, averaged over the frames of one
// measurement.
struct FrameCost {
    double FramesPerSecond = 0;
    double ClientMicroseconds = 0;
    double ServerMicroseconds = 0;
    double Allocations = 0;
};

// Seconds on the steady clock.
double Now();

// Counter is the backend's: Start and Stop bracket a span without
// allocating, and Take(frames, seconds) gives its figures per frame over the
// spans since the last Take, as Counter::Figures.
template <class Counter>
class Meter final : public Spans {
  public:
    struct Cost {
        FrameCost Frame;
        typename Counter::Figures Backend;
    };

    // The server's CPU time is left out when there is none.
    explicit Meter(const CpuTime* server) : server_(server) {}

    void Begin() override {
        start_.wall = Now();
        start_.server = ServerNanoseconds();
        counter_.Start();
        start_.allocations = Allocations();
        start_.client = client_.Nanoseconds();
        CollectInstructions(true);
    }

    void End(int frames) override {
        CollectInstructions(false);
        const std::uint64_t client = client_.Nanoseconds();
        const std::uint64_t allocations = Allocations();
        counter_.Stop();
        const std::uint64_t server = ServerNanoseconds();
        const double wall = Now();
        sum_.frames += frames;
        sum_.wall += wall - start_.wall;
        sum_.client += client - start_.client;
        sum_.server += server - start_.server;
        sum_.allocations += allocations - start_.allocations;
    }

    // Per frame, over the spans since the last Take.
    Cost Take() {
        const double n = sum_.frames;
        Cost cost;
        cost.Frame.FramesPerSecond = n / sum_.wall;
        cost.Frame.ClientMicroseconds = static_cast<double>(sum_.client) / n / 1000;
        cost.Frame.ServerMicroseconds = static_cast<double>(sum_.server) / n / 1000;
        cost.Frame.Allocations = static_cast<double>(sum_.allocations) / n;
        cost.Backend = counter_.Take(sum_.frames, sum_.wall);
        sum_ = Sum{};
        return cost;
    }

  private:
    struct Sample {
        double wall = 0;
        std::uint64_t server = 0, allocations = 0, client = 0;
    };
    struct Sum {
        int frames = 0;
        double wall = 0;
        std::uint64_t client = 0, server = 0, allocations = 0;
    };

    std::uint64_t ServerNanoseconds() const {
        return server_ != nullptr ? server_->Nanoseconds() : 0;
    }

    const CpuTime* server_;
    const CpuTime client_ = CpuTime::ThisThread();
    Counter counter_;
    Sample start_;
    Sum sum_;
};

}  // namespace bench
