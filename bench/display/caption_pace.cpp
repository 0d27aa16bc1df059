// The desktops started for the caption's cost, the program's blocks taking
// turns between handing every caption change over, keeping the pace and
// sending no title, and the table of what each cost.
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

// Form1's window as Form1 sees it, but for its captions while they are held:
// the benchmark's way to a window that sends no title after the first, which
// the program never is.
class HeldCaption final : public platform::Window {
  public:
    explicit HeldCaption(platform::Window& window) : window_(window) {}

    bool Held = false;

    int Pixels(int twips) const override { return window_.Pixels(twips); }
    void SetCaption(std::string_view text) override {
        if (!Held) {
            window_.SetCaption(text);
        }
    }
    int ClientWidth() const override { return window_.ClientWidth(); }
    int ClientHeight() const override { return window_.ClientHeight(); }
    std::unique_ptr<platform::Surface> CreateSurface(
        const platform::SurfaceDesign& design) override {
        return window_.CreateSurface(design);
    }
    std::unique_ptr<platform::Surface> CopySurface(const platform::Surface& original) override {
        return window_.CopySurface(original);
    }
    std::unique_ptr<platform::Timer> CreateTimer(std::chrono::milliseconds interval) override {
        return window_.CreateTimer(interval);
    }
    void Run(platform::EventHandler& handler) override { window_.Run(handler); }
    void Close() override { window_.Close(); }

  private:
    platform::Window& window_;
};

// The program's blocks in turn: every caption change handed over at once,
// then at the window's own pace, then no title, and so on.
class TakingTurns final : public Spans {
  public:
    enum class Kind { EveryChange, Paced, NoTitle };

    TakingTurns(LeapingClock& windowClock, HeldCaption& held, Spans& everyChange, Spans& paced,
                Spans& noTitle)
        : windowClock_(windowClock), held_(held), meters_{&everyChange, &paced, &noTitle} {}

    void Begin() override {
        Keep();
        meters_[Index()]->Begin();
    }
    void End(int frames) override {
        meters_[Index()]->End(frames);
        kind_ = static_cast<Kind>((Index() + 1) % meters_.size());
        Keep();
    }

  private:
    std::size_t Index() const { return static_cast<std::size_t>(kind_); }
    void Keep() {
        windowClock_.Leap(kind_ == Kind::EveryChange);
        held_.Held = kind_ == Kind::NoTitle;
    }

    LeapingClock& windowClock_;
    HeldCaption& held_;
    std::array<Spans*, 3> meters_;
    Kind kind_ = Kind::EveryChange;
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
    HeldCaption held(*window);
    display::Form1 form(held, clock, format);
    DesktopMeter everyChange(server, manager, asked);
    DesktopMeter paced(server, manager, asked);
    DesktopMeter noTitle(server, manager, asked);
    DesktopMeter minimalMeter(server, manager, asked);
    TakingTurns turns(windowClock, held, everyChange, paced, noTitle);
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
        result.NoTitle.push_back(noTitle.Take());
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

// A figure of one kind of block over another's, round by round.
template <class Field>
Spread Ratio(const std::vector<DesktopCost>& over, const std::vector<DesktopCost>& under,
             Field field) {
    std::vector<double> values;
    for (std::size_t r = 0; r < over.size() && r < under.size(); ++r) {
        values.push_back(field(over[r]) / field(under[r]));
    }
    return Of(std::move(values));
}

// What one caption handed over costs, in microseconds, round by round: the
// CPU time a frame of the blocks with captions takes beyond that of the
// blocks without, over the captions a frame hands over.
template <class Field>
Spread PerCaption(const std::vector<DesktopCost>& with, const std::vector<DesktopCost>& without,
                  Field field) {
    std::vector<double> values;
    for (std::size_t r = 0; r < with.size() && r < without.size(); ++r) {
        const auto perFrame = [](const DesktopCost& c) {
            return c.CaptionsPerSecond / c.FramesPerSecond;
        };
        const double captions = perFrame(with[r]) - perFrame(without[r]);
        if (captions > 0) {
            values.push_back((field(with[r]) - field(without[r])) / captions);
        }
    }
    return Of(std::move(values));
}

double Desktop(const DesktopCost& c) { return c.Desktop(); }
double Program(const DesktopCost& c) { return c.ProgramMicroseconds; }
double Server(const DesktopCost& c) { return c.ServerMicroseconds; }
// The server and the window manager that draws for it: the desktop less the
// program.
double Others(const DesktopCost& c) { return c.ServerMicroseconds + c.ManagerMicroseconds; }

void PrintRatios(const char* how, const std::vector<DesktopCost>& over,
                 const std::vector<DesktopCost>& under) {
    std::printf("  %-14s", how);
    PrintSpread(Ratio(over, under, Program), 2);
    PrintSpread(Ratio(over, under, Server), 2);
    std::printf(" %21s", "");
    PrintSpread(Ratio(over, under, Desktop), 2);
    std::printf("\n");
}

}  // namespace

CaptionPaceCase MeasureCaptionPaceOnX(const Plan& plan,
                                      const std::vector<std::string>& windowManager) {
    const Size screen = plan.Sizes.front();
    testsupport::XServer::Options options{
        .Width = screen.Width, .Height = screen.Height, .WindowManager = true};
    if (!windowManager.empty()) {
        options.WindowManagerCommand = windowManager;
    }
    const testsupport::XServer server(options);
    setenv("DISPLAY", server.Display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    const CpuTime serverCpu = CpuTime::Process(server.Pid());
    const CpuTime managerCpu = CpuTime::Process(server.WindowManagerPid());
    CaptionWatch watch(server.Display());
    return MeasureDesktop<MinimalXFrame>(
        "Xvfb + " + options.WindowManagerCommand.front(), plan, serverCpu, &managerCpu,
        std::ref(watch), [&] { return std::make_unique<MinimalXFrame>(server.Display()); }, 0);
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
        "%d rounds: every caption change handed over at once (as a window that keeps no pace), "
        "at the screen's pace (the program's), and no title after the first (the benchmark's "
        "reference), in blocks of %d frames that take turns, and the minimal frame on the same "
        "server; CPU in microseconds. Per caption: the CPU a frame takes beyond a frame "
        "without titles, over the captions a frame hands over.\n",
        SizeName(plan.Sizes.front()).c_str(), plan.Rounds, plan.BlockFrames);
    for (const CaptionPaceCase& c : cases) {
        std::printf("%-16s %21s %21s %21s %21s %21s %21s %21s\n", c.Name.c_str(), "program",
                    "server", "window manager", "desktop", "captions/s", "frame callbacks/s",
                    "frames/s");
        PrintRow("every change", c.EveryChange);
        PrintRow("paced", c.Paced);
        PrintRow("no title", c.NoTitle);
        PrintRow("minimal frame", c.Minimal);
        PrintRatios("paced/every", c.Paced, c.EveryChange);
        PrintRatios("no title/paced", c.NoTitle, c.Paced);
        std::printf(
            "  per caption, us: program %s, server and window manager %s (from every "
            "change); program %s, server and window manager %s (from paced)\n",
            Format(PerCaption(c.EveryChange, c.NoTitle, Program), 1, 0).c_str(),
            Format(PerCaption(c.EveryChange, c.NoTitle, Others), 1, 0).c_str(),
            Format(PerCaption(c.Paced, c.NoTitle, Program), 1, 0).c_str(),
            Format(PerCaption(c.Paced, c.NoTitle, Others), 1, 0).c_str());
    }
}

}  // namespace bench
