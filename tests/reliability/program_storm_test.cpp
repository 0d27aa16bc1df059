// The program as built, under a hostile desktop: after seconds of resizes,
// minimising and restoring, another window over it and the window manager
// going away and coming back, it still runs, still makes its frames at about
// the rate of its timer, has not grown, and had none of its requests fail.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/reliability/managed_server.h"
#include "tests/reliability/storm.h"
#include "tests/reliability/watch.h"
#include "tests/support/process.h"
#include "tests/support/x_server.h"

namespace {

using namespace std::chrono_literals;
using reliability::Storm;
using testsupport::Eventually;
using testsupport::Process;
using testsupport::XClient;
using testsupport::XServer;

// A frame every 10 ms is 100 a second on an idle machine; a loaded CI
// machine running the sanitizer build still makes well over this.
constexpr double kLeastFramesPerSecond = 60;
// Growth of VmRSS over the storm, after a warm-up storm of the same kind
// (with a restart of the window manager) has done whatever the program
// allocates once. The program keeps its images in the X server, so nothing it
// holds grows with the window: the growth seen is nil in the optimised build
// and some 60 KiB in the sanitizer build (its quarantine of freed memory), so
// this leaves room for other allocators and loads. A leak that matters passes
// it within the storm: some 10 KiB on every layout (there are about a
// hundred), or 2 KiB on every frame. Smaller leaks are for the sanitizer
// build's leak check when the program closes at the end.
constexpr long kMostGrowthKiB = 1024;

// Once the caption has changed twice the program has made a frame that
// began after now, so it has handled every event the storm left queued: a
// frame first reads everything pending.
bool CaughtUp(const XClient& client, xcb_window_t window) {
    std::string last = client.StringProperty(window, "_NET_WM_NAME");
    int changes = 0;
    return Eventually(
        [&] {
            const std::string now = client.StringProperty(window, "_NET_WM_NAME");
            changes += now != last ? 1 : 0;
            last = now;
            return changes >= 2;
        },
        15s);
}

TEST(ProgramStormTest, RunsOnAtItsFrameRateWithFlatMemoryAndNoXErrors) {
    reliability::ManagedServer managed;
    XServer& server = managed.Server();
    Process program({testsupport::ProgramPath()}, {{"DISPLAY", server.Display()}});
    const XClient client(server.Display());
    const std::optional<xcb_window_t> window = client.FindWindow("gravity", 15s);
    ASSERT_TRUE(window) << program.Output();
    ASSERT_TRUE(Eventually(
        [&] { return client.StringProperty(*window, "_NET_WM_NAME").rfind("fps:", 0) == 0; }, 15s))
        << program.Output();

    Storm storm(server, *window);
    reliability::Blow(storm, program, 3s);  // with one restart of the window manager
    ASSERT_EQ(storm.Settle(), "");
    ASSERT_TRUE(CaughtUp(client, *window)) << "no frames after the storm";
    const std::optional<long> before = reliability::ResidentKiB(program.Pid());
    ASSERT_TRUE(before);

    reliability::Blow(storm, program, 6s);
    ASSERT_TRUE(program.Running()) << "after " << storm.Tally() << ":\n" << program.Output();
    ASSERT_EQ(storm.Settle(), "");
    ASSERT_TRUE(CaughtUp(client, *window)) << "no frames after the storm";
    const std::optional<long> after = reliability::ResidentKiB(program.Pid());
    ASSERT_TRUE(after);
    const reliability::CaptionWatch caption =
        reliability::WatchCaption(server.Display(), *window, 1s);
    static_cast<void>(
        std::printf("storm: %s\ncaption changes in 1 s: %d, median rate shown %.1f\n"
                    "VmRSS: %ld KiB, after the storm %ld KiB\n",
                    storm.Tally().c_str(), caption.Changes, caption.MedianRate, *before, *after));

    // Frames go on: the rate shown keeps changing in its last digit.
    EXPECT_GT(caption.Changes, 0);
    EXPECT_GE(caption.MedianRate, kLeastFramesPerSecond);
    EXPECT_LT(*after - *before, kMostGrowthKiB);
    EXPECT_EQ(reliability::XErrorLines(program.Output()), 0) << program.Output();
    EXPECT_EQ(storm.OwnErrors(), 0);
    // It still closes as asked, and cleanly (the sanitizer build checks for
    // leaks on the way out).
    client.SendDeleteWindow(*window);
    EXPECT_EQ(program.Wait(10s), 0) << program.Output();
}

}  // namespace
