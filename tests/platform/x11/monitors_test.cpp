// Which refresh period the X window takes its caption's pace from: the rate
// a mode gives, bounded to what screens have, and the CRTC under the
// window's centre.
#include "platform/x11/monitors.h"

#include <chrono>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::x11::Crtc;
using platform::x11::kDefaultRefresh;

TEST(RefreshPeriodOf, RatesScreensHaveAreTakenAndOthersCountAsUnknown) {
    const struct {
        double Hertz;
        std::chrono::nanoseconds Period;
    } cases[] = {
        {0, kDefaultRefresh},       // a mode without timings
        {0.1, kDefaultRefresh},     // would hold the caption for 10 s
        {2.3e-7, kDefaultRefresh},  // for about 72 minutes
        {-60, kDefaultRefresh},
        {std::numeric_limits<double>::quiet_NaN(), kDefaultRefresh},
        {1, 1s},
        {60, 16'666'666ns},
        {75, 13'333'333ns},
        {144, 6'944'444ns},
        {1000, 1ms},
        {1e6, kDefaultRefresh},  // would hand over on every pass of the loop
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::x11::RefreshPeriodOf(c.Hertz), c.Period) << c.Hertz << " Hz";
    }
}

TEST(PeriodAt, TheCrtcUnderThePointOrElseTheFirst) {
    const auto p60 = platform::x11::RefreshPeriodOf(60);
    const auto p144 = platform::x11::RefreshPeriodOf(144);
    const auto p75 = platform::x11::RefreshPeriodOf(75);
    // Two monitors side by side, the second of a faster rate.
    const std::vector<Crtc> two = {{{0, 0, 1920, 1080}, p60}, {{1920, 0, 2560, 1440}, p144}};
    // A clone: the same place shown by two CRTCs.
    const std::vector<Crtc> clone = {{{0, 0, 1920, 1080}, p75}, {{0, 0, 1920, 1080}, p60}};
    const struct {
        const char* What;
        const std::vector<Crtc>& Crtcs;
        int X, Y;
        std::chrono::nanoseconds Period;
    } cases[] = {
        {"on the first", two, 960, 540, p60},
        {"on the second", two, 3000, 700, p144},
        {"on the second's first column", two, 1920, 0, p144},
        {"on the first's last column", two, 1919, 1079, p60},
        {"below the first, beside the second", two, 100, 1200, p60},
        {"off every CRTC, left", two, -500, 10, p60},
        {"off every CRTC, far right", two, 9000, 10, p60},
        {"on a clone", clone, 10, 10, p75},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::x11::PeriodAt(c.Crtcs, c.X, c.Y), c.Period) << c.What;
    }
    EXPECT_EQ(platform::x11::PeriodAt({}, 0, 0), kDefaultRefresh) << "no CRTC";
}

}  // namespace
