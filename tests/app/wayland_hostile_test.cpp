// Scales and sizes no sound compositor sends, from a small compositor of
// the tests' own: output scales of 0, 16, 1000 and 2^31 - 1, fractional
// scales of 1/120 and 2^32 - 1 (in 120ths), and a configure far larger than
// any buffer. The program keeps to the scales of real screens and to what
// wl_shm takes, and keeps running and drawing. And a compositor that
// answers the first round trip and then nothing, which counts as none.
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/window_system.h"
#include "tests/app/program_run.h"
#include "tests/support/hostile.h"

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

class ProgramOnAHostileCompositorTest : public testing::TestWithParam<Hostility> {};

int DrawnFrames(const std::string& log) {
    static const std::regex kDrawn(R"(commit \d+x\d+ ink [1-9])");
    return static_cast<int>(std::distance(std::sregex_iterator(log.begin(), log.end(), kDrawn),
                                          std::sregex_iterator()));
}

TEST_P(ProgramOnAHostileCompositorTest, KeepsRunningAndDrawing) {
    const Hostility& h = GetParam();
    const testsupport::HostileCompositor compositor(HOSTILE_COMPOSITOR, kSocket, h.Arguments);
    apptest::Environment env = compositor.ClientEnvironment();
    env["DISPLAY"] = std::nullopt;
    Process program(apptest::ProgramCommand(h.Limit), env);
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

// Silent after its first answer: the program waits for each round trip no
// longer than for the first, then opens its window on X where DISPLAY names
// a server, and otherwise ends with the one line naming both.
class ProgramOnASilentCompositorTest : public testing::Test {
  protected:
    apptest::Environment Environment(const std::optional<std::string>& display) const {
        apptest::Environment env = compositor_.ClientEnvironment();
        env["DISPLAY"] = display;
        return env;
    }

    const testsupport::HostileCompositor compositor_{
        HOSTILE_COMPOSITOR, kSocket, {"--silent-after-first-answer"}};
};

// The deadline, and as long again for a loaded machine to start the program
// and show the window.
constexpr auto kFallbackWithin = platform::kFirstAnswerWithin + apptest::kStartDeadline;

TEST_F(ProgramOnASilentCompositorTest, OpensTheWindowOnX) {
    const testsupport::XServer x;
    apptest::ProgramRun program(x, Environment(x.Display()));
    EXPECT_TRUE(program.Shown(kFallbackWithin)) << program.Process().Output();
    EXPECT_EQ(program.Process().Output(), "");
}

TEST_F(ProgramOnASilentCompositorTest, EndsWithOneLineWithoutX) {
    Process program(apptest::ProgramCommand(), Environment(std::nullopt));
    const auto status = program.Wait(kFallbackWithin);
    ASSERT_TRUE(status) << "still running: " << program.Output();
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(program.Output(),
              std::string("gravity: cannot open a window: no Wayland compositor at ") + kSocket +
                  " (no answer within 5 seconds) and cannot open display: "
                  "DISPLAY is not set\n");
}

}  // namespace
