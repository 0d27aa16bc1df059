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

std::chrono::nanoseconds PeriodOf(int hertz) { return std::chrono::nanoseconds(1s) / hertz; }

// The window takes the period of the monitor it is on from the mode current
// when it opens, and each new one as the user switches it.
TEST(RealRefreshRates, TheCaptionsPeriodFollowsTheMonitorsModeAsItIsSwitched) {
    if (const std::string problem = testsupport::XorgProblem(); !problem.empty()) {
        GTEST_SKIP() << problem;
    }
    const std::vector<int> rates = {75, 144, 60, 75};  // as the modes are made current
    testsupport::XServer xorg({.Width = 1024, .Height = 768, .RefreshRates = {75, 60, 144}});
    setenv("DISPLAY", xorg.Display().c_str(), 1);
    const auto window = platform::OpenWindow(testsupport::kTestWindow);
    const auto timer = window->CreateTimer(5ms);
    std::vector<int> followed;
    const auto end = std::chrono::steady_clock::now() + testsupport::kServerStartDeadline;
    testsupport::ScriptedHandler handler;
    handler.OnTimer = [&] {
        const auto period = testsupport::CaptionPeriod(*window);
        const int next = rates[followed.size()];
        // The mode's dot clock is in whole kHz: the period within a microsecond.
        if (std::chrono::abs(period - PeriodOf(next)) < 1us) {
            followed.push_back(next);
            if (followed.size() == rates.size()) {
                window->Close();
                return;
            }
            xorg.SwitchRefreshRate(rates[followed.size()]);
        }
        if (std::chrono::steady_clock::now() > end) {
            ADD_FAILURE() << "the period stayed " << period.count() << " ns, not that of " << next
                          << " Hz";
            window->Close();
        }
    };
    window->Run(handler);
    EXPECT_EQ(followed, rates);
}

}  // namespace
