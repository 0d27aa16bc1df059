// The X connection's deadline, at its edge: an X server that answers the
// connection's setup a little before and a little after it. Just before,
// the program opens its window there; just after, it ends with its one
// line, its connecting thread harmless as it exits. Built and run under
// ThreadSanitizer too (the tsan preset), which tells a thread left running
// into the exit handlers.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <optional>
#include <ostream>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/window_system.h"
#include "tests/app/program_run.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A display in front of a real X server that passes everything on at once
// but holds the server's answers until a while after it took the
// connection: a server slow to answer the setup, whatever the load on the
// machine, as the answer is ready and waiting when it is let go. On an
// abstract socket, where libxcb looks first for a display ":N".
class LateXServer {
  public:
    LateXServer(const testsupport::XServer& server, milliseconds late)
        : upstream_("/tmp/.X11-unix/X" + server.Display().substr(1)), late_(late) {
        for (int number = 5000 + getpid() % 1000; listener_ < 0; ++number) {
            listener_ = Listen(number);
            display_ = ":" + std::to_string(number);
        }
        thread_ = std::thread([this] { Serve(); });
    }
    LateXServer(const LateXServer&) = delete;
    LateXServer& operator=(const LateXServer&) = delete;
    ~LateXServer() {
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);  // for an accept still waiting
        thread_.join();
        close(listener_);
    }

    const std::string& Display() const { return display_; }

  private:
    static constexpr milliseconds kPollEvery{20};  // how soon the destructor is heard

    static sockaddr_un Address(const std::string& name, bool abstract) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        name.copy(address.sun_path + (abstract ? 1 : 0), sizeof(address.sun_path) - 2);
        return address;
    }
    // -1 when the number is taken.
    static int Listen(int number) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
        const sockaddr_un address = Address(name, true);
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
            listen(fd, 4) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    int ConnectUpstream() const {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = Address(upstream_, false);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // Writes all of it; false when the other end is gone.
    static bool Send(int fd, const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            data += sent;
            size -= static_cast<std::size_t>(sent);
        }
        return true;
    }

    void Serve() {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const auto release = steady_clock::now() + late_;
        const int server = client >= 0 ? ConnectUpstream() : -1;
        if (server >= 0) {
            Relay(client, server, release);
            close(server);
        }
        if (client >= 0) {
            close(client);
        }
    }

    void Relay(int client, int server, steady_clock::time_point release) {
        std::vector<char> held;
        std::array<char, 65536> buffer{};
        while (!stop_) {
            if (!held.empty() && steady_clock::now() >= release) {
                if (!Send(client, held.data(), held.size())) {
                    return;
                }
                held.clear();
            }
            std::array<pollfd, 2> fds{pollfd{client, POLLIN, 0}, pollfd{server, POLLIN, 0}};
            // Woken at the release, to the millisecond, while answers are held.
            const auto untilRelease =
                std::chrono::ceil<milliseconds>(release - steady_clock::now());
            const milliseconds wait =
                held.empty() ? kPollEvery : std::clamp(untilRelease, milliseconds(0), kPollEvery);
            if (poll(fds.data(), fds.size(), static_cast<int>(wait.count())) < 0) {
                return;
            }
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                    continue;
                }
                const ssize_t got = read(fds[i].fd, buffer.data(), buffer.size());
                if (got <= 0) {
                    return;
                }
                const auto size = static_cast<std::size_t>(got);
                if (i == 1 && (steady_clock::now() < release || !held.empty())) {
                    held.insert(held.end(), buffer.data(), buffer.data() + size);
                } else if (!Send(i == 0 ? server : client, buffer.data(), size)) {
                    return;
                }
            }
        }
    }

    std::string upstream_;
    milliseconds late_;
    int listener_ = -1;
    std::string display_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Late {
    const char* Name;
    milliseconds By;  // how long after the connection the answer comes
    bool Shown;       // otherwise: the one line, status 1
};

void PrintTo(const Late& late, std::ostream* out) { *out << late.Name; }

class ProgramXDeadlineTest : public testing::TestWithParam<Late> {};

TEST_P(ProgramXDeadlineTest, OpensTheWindowOrEndsWithOneLine) {
    const Late& late = GetParam();
    const testsupport::XServer server;
    const LateXServer front(server, late.By);
    apptest::ProgramRun program(server, {{"DISPLAY", front.Display()}});
    if (late.Shown) {
        EXPECT_TRUE(program.Shown()) << program.Process().Output();
        program.Client().SendDeleteWindow(program.Window());
        EXPECT_EQ(program.Process().Wait(apptest::kExitDeadline), 0) << program.Process().Output();
        EXPECT_EQ(program.Process().Output(), "");
        return;
    }
    const auto status =
        program.Process().Wait(platform::kFirstAnswerWithin + apptest::kStartDeadline);
    ASSERT_TRUE(status) << "still running: " << program.Process().Output();
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(program.Process().Output(),
              "gravity: cannot open a window: no Wayland compositor (WAYLAND_DISPLAY is not set) "
              "and cannot open display " +
                  front.Display() + ": no answer within 5 seconds\n");
}

INSTANTIATE_TEST_SUITE_P(Deadline, ProgramXDeadlineTest,
                         testing::Values(Late{"AnswersAfter4_9Seconds", milliseconds(4900), true},
                                         Late{"AnswersAfter5_1Seconds", milliseconds(5100), false}),
                         [](const testing::TestParamInfo<Late>& p) {
                             return std::string(p.param.Name);
                         });

}  // namespace
