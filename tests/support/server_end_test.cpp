// Test servers leave nothing behind: once a server is gone, so are its
// sockets and lock files, whether it was stopped or killed as a crash would
// kill it (and so could not remove them itself). Tests run in parallel: a
// server started meanwhile may take the same display number at once and make
// files of the same names, which are its own; only this server's count.
#include <filesystem>
#include <fstream>
#include <optional>
#include <signal.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/file_identity.h"
#include "tests/support/weston.h"
#include "tests/support/x_server.h"

namespace {

// A file as the file system knows it while the server runs: a newcomer's
// file of the same name is another.
struct ServerFile {
    std::string Path;
    std::optional<testsupport::FileIdentity> Identity;
};

ServerFile Seen(const std::string& path) { return {path, testsupport::IdentityOf(path)}; }

// X's lock file names the server that holds the display: "%10d\n".
bool LockNames(const std::string& path, pid_t server) {
    std::ifstream lock(path);
    long owner = 0;
    return lock >> owner && owner == server;
}

struct EndCase {
    const char* Name;
    bool X;
    bool Killed;
};

class ServerEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(ServerEndTest, LeavesNoSocketOrLockFile) {
    const EndCase& c = GetParam();
    std::vector<ServerFile> files;
    std::string lock;
    pid_t pid = 0;
    if (c.X) {
        testsupport::XServer server;
        const std::string number = server.Display().substr(1);
        files = {Seen("/tmp/.X11-unix/X" + number)};
        lock = "/tmp/.X" + number + "-lock";
        pid = server.Pid();
        if (c.Killed) {
            server.Kill();
        }
    } else {
        testsupport::Weston weston;
        files = {Seen(weston.RuntimeDirectory() + "/" + weston.Socket()),
                 Seen(weston.RuntimeDirectory())};
        pid = weston.Pid();
        if (c.Killed) {
            weston.Kill();
        }
    }
    for (const ServerFile& file : files) {
        ASSERT_TRUE(file.Identity) << file.Path << " was not there while the server ran";
        EXPECT_NE(testsupport::IdentityOf(file.Path), file.Identity) << file.Path << " is left";
    }
    if (!lock.empty()) {
        EXPECT_FALSE(LockNames(lock, pid)) << lock << " is left";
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
