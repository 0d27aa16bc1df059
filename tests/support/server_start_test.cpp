// How the test servers start and stop, without a real server: one that
// cannot start says why, naming what is missing or what the server said as
// it ended (the servers replaced by stand-ins on a PATH of the test's own),
// so that the tests it fails show the reason; one that will not stop is
// killed.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/sway.h"
#include "tests/support/weston.h"
#include "tests/support/x_server.h"

namespace {

struct StartCase {
    const char* Name;
    const char* Program;
    // The stand-in's shell script; none: no such program on PATH.
    std::optional<std::string> StandIn;
    std::function<void()> Start;
    std::string Expected;
};

class ServerStartTest : public testing::TestWithParam<StartCase> {
  protected:
    static constexpr auto kRunnableByAll =
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
        std::filesystem::perms::others_exec;

    void SetUp() override {
        char directory[] = "/tmp/gravity-test-path-XXXXXX";
        ASSERT_NE(mkdtemp(directory), nullptr);
        path_ = directory;
        if (const char* path = std::getenv("PATH")) {
            savedPath_ = path;
        }
        // sway runs as nobody, through the real setpriv, and its stand-in
        // must be where nobody can run it.
        std::filesystem::permissions(path_, kRunnableByAll);
        if (testsupport::Runnable("setpriv")) {
            std::filesystem::create_symlink(Found("setpriv"), path_ + "/setpriv");
        }
        setenv("PATH", path_.c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    void WriteStandIn(const std::string& program, const std::string& script) const {
        const std::string file = path_ + "/" + program;
        std::ofstream(file) << "#!/bin/sh\n" << script << "\n";
        std::filesystem::permissions(file, kRunnableByAll);
    }

    // Where the test's own PATH has the program.
    std::string Found(const std::string& program) const {
        std::stringstream directories(savedPath_);
        for (std::string directory; std::getline(directories, directory, ':');) {
            const std::string candidate = directory + "/" + program;
            if (access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        return program;
    }

    std::string path_;
    std::string savedPath_;
};

TEST_P(ServerStartTest, FailsNamingTheReason) {
    const StartCase& c = GetParam();
    if (c.StandIn) {
        WriteStandIn(c.Program, *c.StandIn);
    }
    try {
        c.Start();
        ADD_FAILURE() << c.Program << " started";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), c.Expected);
    }
}

const auto kXvfb = [] { testsupport::XServer server; };
const auto kWeston = [] { testsupport::Weston weston; };
const auto kSway = [] { testsupport::Sway sway; };

INSTANTIATE_TEST_SUITE_P(
    Servers, ServerStartTest,
    testing::Values(StartCase{"XvfbMissing", "Xvfb", std::nullopt, kXvfb, "Xvfb not found on PATH"},
                    StartCase{"XvfbEnding", "Xvfb", "echo 'no screens found' >&2; exit 1", kXvfb,
                              "Xvfb exited with status 1: no screens found"},
                    StartCase{"XvfbEndingSilently", "Xvfb", "exit 3", kXvfb,
                              "Xvfb exited with status 3, writing nothing"},
                    StartCase{"WestonMissing", "weston", std::nullopt, kWeston,
                              "weston not found on PATH"},
                    StartCase{"WestonEnding", "weston", "echo 'fatal: no backend' >&2; exit 1",
                              kWeston, "weston exited with status 1: fatal: no backend"},
                    StartCase{"SwayMissing", "sway", std::nullopt, kSway, "sway not found on PATH"},
                    StartCase{"SwayEnding", "sway", "echo 'no backend' >&2; exit 1", kSway,
                              "sway exited with status 1: no backend"}),
    [](const testing::TestParamInfo<StartCase>& p) { return p.param.Name; });

// A server that ignores SIGTERM is killed once the grace is over, with the
// children in its process group.
TEST(ProcessStop, KillsWhatOutlivesTheGrace) {
    testsupport::Process process(
        {"sh", "-c", "trap '' TERM; echo ready; while :; do sleep 1; done"});
    ASSERT_TRUE(testsupport::Eventually([&] { return process.Output() == "ready\n"; }))
        << process.Output();
    EXPECT_EQ(process.Stop(std::chrono::milliseconds(100)), 128 + SIGKILL);
    EXPECT_FALSE(process.Running());
}

}  // namespace
