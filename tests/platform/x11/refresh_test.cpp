// The X window's caption pace on a server whose RandR gives real rates: Xorg
// with the dummy driver, its mode switched while the window runs.
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/window_system.h"
#include "tests/support/inspection.h"
#include "tests/support/window_fixture.h"
#include "tests/support/x_server.h"

namespace {

using namespace std::chrono_literals;

using Rates = std::vector<double>;

// The window takes the period of the monitor it is on from the mode current
// when it opens, and each new one as the user switches it; a mode of a rate
// no screen has (a broken EDID's, a hostile client's) gives 60 Hz's.
TEST(RealRefreshRates, TheCaptionsPeriodFollowsTheMonitorsModeAsItIsSwitched) {
    if (const std::string problem = testsupport::XorgProblem(); !problem.empty()) {
        GTEST_SKIP() << problem;
    }
    const Rates modes = {75, 144, 60, 0.1, 75};   // as they are made current
    const Rates periods = {75, 144, 60, 60, 75};  // the rate of the period taken
    testsupport::XServer xorg({.Width = 1024, .Height = 768, .RefreshRates = {75, 60, 144}});
    setenv("DISPLAY", xorg.Display().c_str(), 1);
    const auto window = testsupport::OpenWindow(testsupport::kTestWindow);
    const auto timer = window->CreateTimer(5ms);
    Rates followed;
    const auto end = std::chrono::steady_clock::now() + testsupport::kServerStartDeadline;
    testsupport::ScriptedHandler handler;
    handler.OnTimer = [&] {
        const auto period = testsupport::CaptionPeriod(*window);
        const std::size_t next = followed.size();
        const auto expected = std::chrono::duration<double>(1.0 / periods[next]);
        // The mode's dot clock is in whole kHz: the period within a microsecond.
        if (std::chrono::abs(period - expected) < 1us) {
            followed.push_back(modes[next]);
            if (followed.size() == modes.size()) {
                window->Close();
                return;
            }
            xorg.SwitchRefreshRate(modes[followed.size()]);
        }
        if (std::chrono::steady_clock::now() > end) {
            ADD_FAILURE() << "the period stayed " << period.count() << " ns, not that of "
                          << periods[next] << " Hz, with the mode of " << modes[next] << " Hz";
            window->Close();
        }
    };
    window->Run(handler);
    EXPECT_EQ(followed, modes);
}

}  // namespace
