// Scales and sizes no sound compositor sends, from a small compositor of
// the tests' own: output scales of 0, 16, 1000 and 2^31 - 1, fractional
// scales of 1/120 and 2^32 - 1 (in 120ths), and a configure far larger than
// any buffer. The program keeps to the scales of real screens and to what
// wl_shm takes, and keeps running and drawing.
#include <filesystem>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/program_run.h"

namespace {

using testsupport::Eventually;
using testsupport::Process;

constexpr const char* kSocket = "gravity-test-hostile";
// Content commits with white pixels in them: the window is drawn, frame
// after frame.
constexpr int kDrawnFrames = 30;

struct Hostility {
    const char* Name;
    std::vector<std::string> Arguments;  // the compositor's
    // The program under prlimit: a configure beyond any buffer would
    // otherwise have it make buffers of 2 GiB, as wl_shm allows.
    const char* Limit = "";
};

void PrintTo(const Hostility& h, std::ostream* out) { *out << h.Name; }

class ProgramOnAHostileCompositorTest : public testing::TestWithParam<Hostility> {
  protected:
    void SetUp() override {
        char path[] = "/tmp/gravity-test-hostile-XXXXXX";
        if (mkdtemp(path) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        runtime_ = path;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(runtime_, ignored);
    }

    std::string runtime_;
};

int DrawnFrames(const std::string& log) {
    static const std::regex kDrawn(R"(commit \d+x\d+ ink [1-9])");
    return static_cast<int>(std::distance(std::sregex_iterator(log.begin(), log.end(), kDrawn),
                                          std::sregex_iterator()));
}

TEST_P(ProgramOnAHostileCompositorTest, KeepsRunningAndDrawing) {
    const Hostility& h = GetParam();
    std::vector<std::string> command{HOSTILE_COMPOSITOR, runtime_, kSocket};
    command.insert(command.end(), h.Arguments.begin(), h.Arguments.end());
    Process compositor(command, {});
    ASSERT_TRUE(Eventually([&] { return compositor.Output().find("ready") != std::string::npos; },
                           apptest::kStartDeadline))
        << compositor.Output();
    Process program(
        apptest::ProgramCommand(h.Limit),
        {{"WAYLAND_DISPLAY", kSocket}, {"XDG_RUNTIME_DIR", runtime_}, {"DISPLAY", std::nullopt}});
    EXPECT_TRUE(Eventually([&] { return DrawnFrames(compositor.Output()) >= kDrawnFrames; },
                           apptest::kStartDeadline))
        << DrawnFrames(compositor.Output()) << " frames drawn; " << program.Output();
    EXPECT_TRUE(program.Running()) << program.Output();
    EXPECT_EQ(program.Output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Hostilities, ProgramOnAHostileCompositorTest,
    testing::Values(Hostility{"OutputScaleZero", {"--output-scale", "0"}},
                    Hostility{"OutputScaleNegative", {"--output-scale", "-7"}},
                    Hostility{"OutputScale16", {"--output-scale", "16"}},
                    Hostility{"OutputScale1000", {"--output-scale", "1000"}},
                    Hostility{"OutputScaleLargest", {"--output-scale", "2147483647"}},
                    Hostility{"FractionalScaleOneIn120", {"--preferred-scale", "1"}},
                    Hostility{"FractionalScaleLargest", {"--preferred-scale", "4294967295"}},
                    Hostility{"ConfigureBeyondAnyBuffer",
                              {"--configure", "20000000x800"},
                              "prlimit --fsize=67108864"},
                    Hostility{"ConfigureBeyondAnyBufferAtAFraction",
                              {"--configure", "20000000x800", "--preferred-scale", "150"},
                              "prlimit --fsize=67108864"}),
    [](const testing::TestParamInfo<Hostility>& p) { return std::string(p.param.Name); });

}  // namespace
