#include "display/frame_rate.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

struct RateCase {
    std::optional<double> lastTime;
    double now;
    const char* separator;
    const char* caption;  // empty: the caption keeps its text
};

class FrameRateCaption : public testing::TestWithParam<RateCase> {};

TEST_P(FrameRateCaption, ShowsTheInverseOfTheInterval) {
    const RateCase& c = GetParam();
    const platform::NumberFormat format(c.separator);
    display::CaptionBuffer buffer{};
    EXPECT_EQ(display::FrameRateCaption(c.lastTime, c.now, format, buffer), c.caption);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FrameRateCaption,
    testing::Values(
        // The first frame has no frame before it: 0, whatever the clock says.
        RateCase{std::nullopt, 0.25, ".", "fps:0.0"}, RateCase{std::nullopt, 0.0, ",", "fps:0,0"},
        RateCase{std::nullopt, 86399.0, "\u00b7", "fps:0\u00b70"},
        // No time passed: no rate, rather than a division by zero.
        RateCase{12.5, 12.5, ".", ""}, RateCase{12.5, 12.51, ".", "fps:100.0"},
        RateCase{0.0, 1 / 64.1, ".", "fps:64.1"}, RateCase{3.0, 28.0, ".", "fps:0.0"},
        RateCase{12.5, 12.51, ",", "fps:100,0"},
        // A steady clock late in a long run still resolves a 10 ms frame.
        RateCase{1e6, 1e6 + 0.0099, ".", "fps:101.0"}, RateCase{5.0, 4.99, ".", "fps:-100.0"}));

}  // namespace
