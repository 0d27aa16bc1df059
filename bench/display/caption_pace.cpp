// The desktops started for the caption's cost, the program's blocks taking
// turns between handing every caption change over and keeping the pace, and
// the table of what each cost.
#include "bench/display/caption_pace.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <xcb/xcb.h>

#include "bench/display/cpu_time.h"
#include "bench/display/form_runner.h"
#include "bench/display/meter.h"
#include "bench/display/minimal_wayland_frame.h"
#include "bench/display/minimal_x_frame.h"
#include "bench/display/settings.h"
#include "bench/display/spread.h"
#include "bench/display/wayland_requests.h"
#include "display/main_window.h"
#include "platform/caption_pacer.h"
#include "platform/clock.h"
#include "platform/number_format.h"
#include "tests/support/sway.h"
#include "tests/support/x_server.h"

namespace bench {
namespace {

// Running counts of what the frames asked of the window system.
struct Asked {
    std::uint64_t Captions = 0;
    std::uint64_t FrameCallbacks = 0;
};

// The spans of one kind of block, and their figures per frame.
class DesktopMeter final : public Spans {
  public:
    DesktopMeter(const CpuTime& server, const CpuTime* manager, std::function<Asked()> asked)
        : server_(server), manager_(manager), asked_(std::move(asked)) {}

    void Begin() override { start_ = Read(); }
    void End(int frames) override {
        const Sample end = Read();
        frames_ += frames;
        sum_.wall += end.wall - start_.wall;
        sum_.program += end.program - start_.program;
        sum_.server += end.server - start_.server;
        sum_.manager += end.manager - start_.manager;
        sum_.asked.Captions += end.asked.Captions - start_.asked.Captions;
        sum_.asked.FrameCallbacks += end.asked.FrameCallbacks - start_.asked.FrameCallbacks;
    }

    // Over the spans since the last Take.
    DesktopCost Take() {
        const double n = frames_;
        const auto us = [n](std::uint64_t ns) { return static_cast<double>(ns) / n / 1000; };
        DesktopCost cost{
            .FramesPerSecond = n / sum_.wall,
            .ProgramMicroseconds = us(sum_.program),
            .ServerMicroseconds = us(sum_.server),
            .ManagerMicroseconds = us(sum_.manager),
            .CaptionsPerSecond = static_cast<double>(sum_.asked.Captions) / sum_.wall,
            .FrameCallbacksPerSecond = static_cast<double>(sum_.asked.FrameCallbacks) / sum_.wall};
        frames_ = 0;
        sum_ = Sample{};
        return cost;
    }

  private:
    struct Sample {
        double wall = 0;
        std::uint64_t program = 0, server = 0, manager = 0;
        Asked asked;
    };

    // The program's own time read closest to its frames.
    Sample Read() const {
        Sample sample;
        sample.wall = Now();
        sample.server = server_.Nanoseconds();
        sample.manager = manager_ != nullptr ? manager_->Nanoseconds() : 0;
        sample.asked = asked_();
        sample.program = program_.Nanoseconds();
        return sample;
    }

    const CpuTime& server_;
    const CpuTime* manager_;
    std::function<Asked()> asked_;
    const CpuTime program_ = CpuTime::ThisThread();
    Sample start_;
    Sample sum_;
    int frames_ = 0;
};

// The window's clock: the steady one, which leaps at every reading while
// every caption change is to be handed over, each leap longer than any
// period the window keeps, so that the window finds a period passed on
// every pass, as a window that keeps no pace would. It never goes back.
class LeapingClock final : public platform::Clock {
  public:
    double Seconds() override {
        if (leaping_) {
            leaped_ += kLeap;
        }
        return steady_.Seconds() + leaped_;
    }
    void Leap(bool leaping) { leaping_ = leaping; }

  private:
    static constexpr double kLeap =
        std::chrono::duration<double>(platform::CaptionPacer::kLongestPeriod).count();

    platform::SteadyClock steady_;
    double leaped_ = 0;  // seconds
    bool leaping_ = false;
};

// The program's blocks in turn: every caption change handed over at once,
// then at the window's own pace, and so on.
class TakingTurns final : public Spans {
  public:
    TakingTurns(LeapingClock& windowClock, Spans& everyChange, Spans& paced)
        : windowClock_(windowClock), everyChange_(everyChange), paced_(paced) {}

    void Begin() override {
        windowClock_.Leap(handEveryChange_);
        Current().Begin();
    }
    void End(int frames) override {
        Current().End(frames);
        handEveryChange_ = !handEveryChange_;
        windowClock_.Leap(handEveryChange_);
    }

  private:
    Spans& Current() { return handEveryChange_ ? everyChange_ : paced_; }

    LeapingClock& windowClock_;
    Spans& everyChange_;
    Spans& paced_;
    bool handEveryChange_ = true;
};

// The program's _NET_WM_NAME changes, as the server reports them to a
// connection of the benchmark's own, from the first reading on.
class CaptionWatch {
  public:
    explicit CaptionWatch(const std::string& display)
        : client_(display), name_(client_.Atom("_NET_WM_NAME")) {}

    Asked operator()() {
        if (!window_) {
            window_ = client_.FindWindow(display::kForm1Design.Class, kWindowDeadline);
            const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
            if (window_) {
                xcb_change_window_attributes(client_.Connection(), *window_, XCB_CW_EVENT_MASK,
                                             mask);
            }
        }
        client_.Sync();
        while (xcb_generic_event_t* event = xcb_poll_for_event(client_.Connection())) {
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == name_) {
                ++captions_;
            }
            std::free(event);
        }
        return {captions_, 0};
    }

  private:
    testsupport::XClient client_;
    xcb_atom_t name_;
    std::optional<xcb_window_t> window_;
    std::uint64_t captions_ = 0;
};

// Form1 on the window system the environment names, maximised, in blocks
// that take turns, with a minimal frame (made by make at its first block,
// above the program's window) between them.
template <class Minimal>
CaptionPaceCase MeasureDesktop(std::string name, const Plan& plan, const CpuTime& server,
                               const CpuTime* manager, const std::function<Asked()>& asked,
                               const std::function<std::unique_ptr<Minimal>()>& make,
                               int minimalLeadIn) {
    platform::SteadyClock clock;
    LeapingClock windowClock;
    const platform::NumberFormat format;
    const auto window = platform::OpenWindow(display::kForm1Design, windowClock);
    display::Form1 form(*window, clock, format);
    DesktopMeter everyChange(server, manager, asked);
    DesktopMeter paced(server, manager, asked);
    DesktopMeter minimalMeter(server, manager, asked);
    TakingTurns turns(windowClock, everyChange, paced);
    std::unique_ptr<Minimal> minimal;
    CaptionPaceCase result;
    result.Name = std::move(name);
    Backend backend;
    backend.Resize = [](Size) {};  // maximised
    backend.Minimal = [&](int frames) {
        if (!minimal) {
            minimal = make();
        }
        RunMinimalBlock(*minimal, frames, minimalMeter, minimalLeadIn);
    };
    backend.SizeDone = [&](std::size_t) {
        result.EveryChange.push_back(everyChange.Take());
        result.Paced.push_back(paced.Take());
        result.Minimal.push_back(minimalMeter.Take());
    };
    FormRunner runner(*window, form, plan, backend, turns);
    window->Run(runner);
    return result;
}

// ---- The table ------------------------------------------------------------

void PrintSpread(const Spread& s, int decimals) {
    std::printf("%s", Format(s, decimals, 22).c_str());
}

void PrintRow(const char* how, const std::vector<DesktopCost>& rounds) {
    std::printf("  %-14s", how);
    PrintSpread(Of(rounds, [](const DesktopCost& c) { return c.ProgramMicroseconds; }), 0);
    PrintSpread(Of(rounds, [](const DesktopCost& c) { return c.ServerMicroseconds; }), 0);
    PrintSpread(Of(rounds, [](const DesktopCost& c) { return c.ManagerMicroseconds; }), 0);
    PrintSpread(Of(rounds, [](const DesktopCost& c) { return c.Desktop(); }), 0);
    PrintSpread(Of(rounds, [](const DesktopCost& c) { return c.CaptionsPerSecond; }), 0);
    PrintSpread(Of(rounds, [](const DesktopCost& c) { return c.FrameCallbacksPerSecond; }), 0);
    PrintSpread(Of(rounds, [](const DesktopCost& c) { return c.FramesPerSecond; }), 0);
    std::printf("\n");
}

// The paced blocks' figure over the blocks with every change, round by round.
template <class Field>
Spread Ratio(const CaptionPaceCase& c, Field field) {
    std::vector<double> values;
    for (std::size_t r = 0; r < c.Paced.size() && r < c.EveryChange.size(); ++r) {
        values.push_back(field(c.Paced[r]) / field(c.EveryChange[r]));
    }
    return Of(std::move(values));
}

}  // namespace

CaptionPaceCase MeasureCaptionPaceOnX(const Plan& plan) {
    const Size screen = plan.Sizes.front();
    const testsupport::XServer server(
        {.Width = screen.Width, .Height = screen.Height, .WindowManager = true});
    setenv("DISPLAY", server.Display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    const CpuTime serverCpu = CpuTime::Process(server.Pid());
    const CpuTime managerCpu = CpuTime::Process(server.WindowManagerPid());
    CaptionWatch watch(server.Display());
    return MeasureDesktop<MinimalXFrame>(
        "Xvfb + openbox", plan, serverCpu, &managerCpu, std::ref(watch),
        [&] { return std::make_unique<MinimalXFrame>(server.Display()); }, 0);
}

CaptionPaceCase MeasureCaptionPaceOnSway(const Plan& plan) {
    const Size screen = plan.Sizes.front();
    const testsupport::Sway sway({.Width = screen.Width, .Height = screen.Height});
    for (const auto& [variable, value] : sway.ClientEnvironment()) {
        if (value) {
            setenv(variable.c_str(), value->c_str(), 1);
        } else {
            unsetenv(variable.c_str());
        }
    }
    // Floating, so that it does not take half of the program's place.
    sway.Command("for_window [title=\"^minimal frame$\"] floating enable");
    const CpuTime swayCpu = CpuTime::Process(sway.Pid());
    const auto asked = [] {
        const SurfaceRequests requests = SurfaceRequestsSoFar();
        return Asked{requests.Titles, requests.FrameCallbacks};
    };
    return MeasureDesktop<MinimalWaylandFrame>(
        "sway", plan, swayCpu, nullptr, asked,
        [] { return std::make_unique<MinimalWaylandFrame>(); }, kCompositorLagTicks);
}

void PrintCaptionPace(const Plan& plan, const std::vector<CaptionPaceCase>& cases) {
    std::printf(
        "\nThe caption's cost to the desktop, maximised at %s, per frame, medians [min-max] over "
        "%d rounds: every caption change handed over at once (as a window that keeps no pace) "
        "and at the screen's pace, in blocks of %d frames that take turns, and the minimal "
        "frame on the same server; CPU in microseconds.\n",
        SizeName(plan.Sizes.front()).c_str(), plan.Rounds, plan.BlockFrames);
    for (const CaptionPaceCase& c : cases) {
        std::printf("%-16s %21s %21s %21s %21s %21s %21s %21s\n", c.Name.c_str(), "program",
                    "server", "window manager", "desktop", "captions/s", "frame callbacks/s",
                    "frames/s");
        PrintRow("every change", c.EveryChange);
        PrintRow("paced", c.Paced);
        PrintRow("minimal frame", c.Minimal);
        std::printf("  %-14s", "paced/every");
        PrintSpread(Ratio(c, [](const DesktopCost& d) { return d.ProgramMicroseconds; }), 2);
        PrintSpread(Ratio(c, [](const DesktopCost& d) { return d.ServerMicroseconds; }), 2);
        std::printf(" %21s", "");
        PrintSpread(Ratio(c, [](const DesktopCost& d) { return d.Desktop(); }), 2);
        std::printf("\n");
    }
}

}  // namespace bench
