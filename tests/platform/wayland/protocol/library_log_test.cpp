// libwayland's messages: kept while a connection needs them, written to
// stderr again once none does, as libwayland writes them by default.
#include "platform/wayland/protocol/library_log.h"

#include <cstdlib>
#include <string>
#include <wayland-client.h>

#include <gtest/gtest.h>

#include "tests/support/stderr_capture.h"

namespace {

using platform::wayland::LibraryLog;

// Without a runtime directory libwayland cannot find a socket, and says so.
std::string ConnectWithoutRuntimeDirectory() {
    unsetenv("XDG_RUNTIME_DIR");
    setenv("WAYLAND_DISPLAY", "wayland-none", 1);
    testsupport::StderrCapture errors;
    EXPECT_EQ(wl_display_connect(nullptr), nullptr);
    return errors.Release();
}

TEST(LibraryLog, KeepsMessagesWhileOneLivesAndWritesThemAfter) {
    {
        const LibraryLog connection;
        {
            const LibraryLog opening;
            LibraryLog::Forget();
            EXPECT_EQ(ConnectWithoutRuntimeDirectory(), "");
        }
        EXPECT_NE(LibraryLog::Last().find("XDG_RUNTIME_DIR"), std::string::npos);
        EXPECT_EQ(LibraryLog::Last().find('\n'), std::string::npos) << "the end of line is left";
        EXPECT_EQ(ConnectWithoutRuntimeDirectory(), "") << "one of two gone";
    }
    EXPECT_NE(ConnectWithoutRuntimeDirectory().find("XDG_RUNTIME_DIR"), std::string::npos);
}

}  // namespace
