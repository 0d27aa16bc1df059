// Test servers leave nothing behind: once a server is gone, so are its
// sockets and lock files, whether it was stopped or killed as a crash would
// kill it (and so could not remove them itself).
#include <filesystem>
#include <signal.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/weston.h"
#include "tests/support/x_server.h"

namespace {

struct EndCase {
    const char* Name;
    bool X;
    bool Killed;
};

class ServerEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(ServerEndTest, LeavesNoSocketOrLockFile) {
    const EndCase& c = GetParam();
    std::vector<std::string> files;
    pid_t pid = 0;
    if (c.X) {
        testsupport::XServer server;
        const std::string number = server.Display().substr(1);
        files = {"/tmp/.X11-unix/X" + number, "/tmp/.X" + number + "-lock"};
        pid = server.Pid();
        if (c.Killed) {
            server.Kill();
        }
    } else {
        testsupport::Weston weston;
        files = {weston.RuntimeDirectory() + "/" + weston.Socket(), weston.RuntimeDirectory()};
        pid = weston.Pid();
        if (c.Killed) {
            weston.Kill();
        }
    }
    for (const std::string& file : files) {
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    }
    EXPECT_NE(kill(pid, 0), 0) << "the server still runs";
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerEndTest,
                         testing::Values(EndCase{"X11_Stopped", true, false},
                                         EndCase{"X11_Killed", true, true},
                                         EndCase{"Wayland_Stopped", false, false},
                                         EndCase{"Wayland_Killed", false, true}),
                         [](const testing::TestParamInfo<EndCase>& p) { return p.param.Name; });

}  // namespace
