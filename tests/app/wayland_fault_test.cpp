// Faults a Wayland client survives or ends on with one clear line: closed
// standard streams, a file-size limit below a window buffer, no fonts for
// the title bar, and sockets where no sound compositor answers, with X to
// fall back on, or an X display that takes the connection and does not
// answer, or none.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/program_run.h"
#include "tests/support/weston.h"

namespace {

using testsupport::Eventually;
using testsupport::Process;

// A socket where the session's compositor should be, and something wrong
// behind it: it takes the connection and closes it at once, never takes it
// (the connection waits in its backlog, unanswered), takes it and sends an
// event libwayland does not know, or sends a protocol error and hangs up
// (then the program's first write may fail before it has read the error).
class FakeCompositor {
  public:
    enum class Fault { ClosesAtOnce, NeverAnswers, UnknownEvent, ProtocolError };

    explicit FakeCompositor(Fault fault) {
        runtime_ = testsupport::MakeTemporaryDirectory("gravity-test-runtime");
        listener_ = Listen(runtime_ + "/" + kSocket);
        if (fault != Fault::NeverAnswers) {
            thread_ = std::thread([this, fault] { Serve(fault); });
        }
    }
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;
    ~FakeCompositor() {
        if (thread_.joinable()) {
            close(Connect(runtime_ + "/" + kSocket));  // for an accept still waiting
            thread_.join();
        }
        if (client_ >= 0) {
            close(client_);
        }
        close(listener_);
        std::error_code ignored;
        std::filesystem::remove_all(runtime_, ignored);
    }

    std::string Socket() const { return kSocket; }
    apptest::Environment ClientEnvironment() const {
        return {{"WAYLAND_DISPLAY", kSocket}, {"XDG_RUNTIME_DIR", runtime_}};
    }

  private:
    static constexpr const char* kSocket = "gravity-test-fake";

    static sockaddr_un Address(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        return address;
    }
    static int Listen(const std::string& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = Address(path);
        if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(fd, 4) != 0) {
            throw std::runtime_error("could not listen on " + path);
        }
        return fd;
    }
    static int Connect(const std::string& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = Address(path);
        // The listener is there until the destructor has joined the thread.
        static_cast<void>(
            connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
        return fd;
    }

    // An event of wl_display (object 1), which has two: error and delete_id.
    // A message is the object's id, its size in bytes and its opcode in one
    // word, and its arguments.
    static std::vector<std::uint32_t> Message(std::uint32_t opcode,
                                              const std::vector<std::uint32_t>& arguments) {
        std::vector<std::uint32_t> words{1, 0};
        words.insert(words.end(), arguments.begin(), arguments.end());
        words[1] = static_cast<std::uint32_t>(words.size() * sizeof(std::uint32_t)) << 16U | opcode;
        return words;
    }
    // wl_display.error for an invalid method on wl_display itself; the text
    // is a string: its length with the closing zero, then its bytes padded
    // to whole words.
    static std::vector<std::uint32_t> ErrorEvent(std::string_view text) {
        std::vector<std::uint32_t> arguments{1 /* object */, 1 /* invalid method */,
                                             static_cast<std::uint32_t>(text.size() + 1)};
        std::vector<std::uint32_t> words((text.size() + sizeof(std::uint32_t)) / 4, 0);
        std::memcpy(words.data(), text.data(), text.size());
        arguments.insert(arguments.end(), words.begin(), words.end());
        return Message(0, arguments);
    }

    void Serve(Fault fault) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fault == Fault::ClosesAtOnce) {
            close(client);
            return;
        }
        const std::vector<std::uint32_t> message =
            fault == Fault::UnknownEvent ? Message(5, {}) : ErrorEvent("illegal!");
        const auto size = static_cast<ssize_t>(message.size() * sizeof(std::uint32_t));
        if (write(client, message.data(), message.size() * sizeof(std::uint32_t)) != size ||
            fault == Fault::ProtocolError) {
            close(client);  // a failed write shows in the program's line
            return;
        }
        client_ = client;  // open until the test ends
    }

    std::string runtime_;
    int listener_ = -1;
    int client_ = -1;
    std::thread thread_;
};

// An X display that takes the connection and then never answers its setup,
// or sends only the start of an answer: on an abstract socket, where libxcb
// looks first for a display ":N".
class SilentXServer {
  public:
    enum class Fault { Silent, HalfASetup };

    explicit SilentXServer(Fault fault) {
        for (int number = 4000 + getpid() % 1000; listener_ < 0; ++number) {
            listener_ = Listen(number);
            display_ = ":" + std::to_string(number);
        }
        thread_ = std::thread([this, fault] { Serve(fault); });
    }
    SilentXServer(const SilentXServer&) = delete;
    SilentXServer& operator=(const SilentXServer&) = delete;
    ~SilentXServer() {
        shutdown(listener_, SHUT_RDWR);  // for an accept still waiting
        thread_.join();
        if (client_ >= 0) {
            close(client_);
        }
        close(listener_);
    }

    const std::string& Display() const { return display_; }

  private:
    static sockaddr_un Address(int number) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
        name.copy(address.sun_path + 1, sizeof(address.sun_path) - 2);  // abstract: after a 0
        return address;
    }
    // -1 when the number is taken.
    static int Listen(int number) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = Address(number);
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                                 std::strlen(address.sun_path + 1));
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
            listen(fd, 4) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // A setup's answer starts with its status (1: success), a byte unused,
    // the protocol's version in two 16-bit words and the length of the rest
    // in 4-byte units, which never comes.
    void Serve(Fault fault) {
        client_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client_ < 0 || fault == Fault::Silent) {
            return;
        }
        std::array<char, 64> request{};
        if (read(client_, request.data(), request.size()) <= 0) {
            return;
        }
        const std::array<std::uint8_t, 8> start{1, 0, 11, 0, 0, 0, 200, 0};
        if (write(client_, start.data(), start.size()) != static_cast<ssize_t>(start.size())) {
            close(client_);  // the program is told the connection broke, and says so
            client_ = -1;
        }
    }

    int listener_ = -1;
    int client_ = -1;
    std::string display_;
    std::thread thread_;
};

// A fontconfig configuration that lists no font directory, for
// FONTCONFIG_FILE.
class NoFontsConfiguration {
  public:
    NoFontsConfiguration() {
        std::ofstream(path_) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    }
    NoFontsConfiguration(const NoFontsConfiguration&) = delete;
    NoFontsConfiguration& operator=(const NoFontsConfiguration&) = delete;
    ~NoFontsConfiguration() { std::filesystem::remove(path_); }

    const std::string& Path() const { return path_; }

  private:
    std::string path_ = std::filesystem::temp_directory_path() /
                        ("gravity-test-no-fonts-" + std::to_string(getpid()) + ".conf");
};

// What DISPLAY names.
enum class XDisplay { None, Real, Silent, HalfASetup };

struct WaylandFault {
    const char* Name;
    std::optional<FakeCompositor::Fault> Socket;  // none: weston
    XDisplay X;
    const char* Closed;  // the standard streams it starts without
    const char* Under;   // the command it runs under
    enum class Where { Wayland, X, Nowhere } Window;
    // The one line it ends with, or says as it goes on; SOCKET stands for
    // the socket's name, XDISPLAY for the X display's.
    const char* Line;
    bool NoFonts = false;  // fontconfig knows of none
};

using Fault = FakeCompositor::Fault;
using Where = WaylandFault::Where;

const WaylandFault kWaylandFaults[] = {
    {"StandardErrorClosed", std::nullopt, XDisplay::None, "2", "", Where::Wayland, nullptr},
    {"StandardStreamsClosed", std::nullopt, XDisplay::None, "012", "", Where::Wayland, nullptr},
    {"FileSizeLimitBelowAWindowBuffer", std::nullopt, XDisplay::None, "", "prlimit --fsize=1048576",
     Where::Nowhere,
     "gravity: could not make a window buffer of [0-9]+ x [0-9]+ pixels: ftruncate: File too "
     "large\n"},
    // The bar is drawn without its caption, and frames go on.
    {"NoFonts", std::nullopt, XDisplay::None, "", "", Where::Wayland,
     "gravity: could not load a sans-serif font of [0-9]+ pixels for the title bar; it shows no "
     "caption\n",
     true},
    {"SocketClosesAtOnce", Fault::ClosesAtOnce, XDisplay::Real, "", "", Where::X, nullptr},
    {"SocketNeverAnswers", Fault::NeverAnswers, XDisplay::Real, "", "", Where::X, nullptr},
    {"SocketNeverAnswersAndNoX", Fault::NeverAnswers, XDisplay::None, "", "", Where::Nowhere,
     "gravity: cannot open a window: no Wayland compositor at SOCKET \\(no answer within 5 "
     "seconds\\) "
     "and cannot open display: DISPLAY is not set\n"},
    {"SocketNeverAnswersAndXNeither", Fault::NeverAnswers, XDisplay::Silent, "", "", Where::Nowhere,
     "gravity: cannot open a window: no Wayland compositor at SOCKET \\(no answer within 5 "
     "seconds\\) and cannot open display XDISPLAY: no answer within 5 seconds\n"},
    {"SocketClosesAtOnceAndXSendsHalfASetup", Fault::ClosesAtOnce, XDisplay::HalfASetup, "", "",
     Where::Nowhere,
     "gravity: cannot open a window: no Wayland compositor at SOCKET \\([^)]*\\) and cannot "
     "open display XDISPLAY: no answer within 5 seconds\n"},
    {"UnknownEvent", Fault::UnknownEvent, XDisplay::None, "", "", Where::Nowhere,
     "gravity: cannot open a window: no Wayland compositor at SOCKET \\(interface 'wl_display' has "
     "no "
     "event 5\\) and cannot open display: DISPLAY is not set\n"},
    {"ProtocolErrorAndHangUp", Fault::ProtocolError, XDisplay::None, "", "", Where::Nowhere,
     "gravity: cannot open a window: no Wayland compositor at SOCKET \\(wl_display@1: error 1: "
     "illegal!\\) and cannot open display: DISPLAY is not set\n"},
};

void PrintTo(const WaylandFault& fault, std::ostream* out) { *out << fault.Name; }

class ProgramWaylandFaultTest : public testing::TestWithParam<WaylandFault> {};

TEST_P(ProgramWaylandFaultTest, RunsOnWhereItShouldOrEndsWithOneLine) {
    const WaylandFault& fault = GetParam();
    std::optional<testsupport::Weston> weston;
    std::optional<testsupport::ProtocolLog> log;
    std::optional<FakeCompositor> fake;
    std::optional<testsupport::XServer> x;
    std::optional<SilentXServer> silentX;
    apptest::Environment env;
    std::string socket;
    if (fault.Socket) {
        fake.emplace(*fault.Socket);
        env = fake->ClientEnvironment();
        socket = fake->Socket();
    } else {
        weston.emplace();
        log.emplace(*weston);
        const auto client = weston->ClientEnvironment();
        env.insert(client.begin(), client.end());
        socket = weston->Socket();
    }
    env["DISPLAY"] = std::nullopt;
    if (fault.X == XDisplay::Real) {
        x.emplace();
        env["DISPLAY"] = x->Display();
    } else if (fault.X != XDisplay::None) {
        silentX.emplace(fault.X == XDisplay::Silent ? SilentXServer::Fault::Silent
                                                    : SilentXServer::Fault::HalfASetup);
        env["DISPLAY"] = silentX->Display();
    }
    std::optional<NoFontsConfiguration> noFonts;
    if (fault.NoFonts) {
        noFonts.emplace();
        env["FONTCONFIG_FILE"] = noFonts->Path();
    }
    const auto line = [&] {
        const std::string withSocket = std::regex_replace(fault.Line, std::regex("SOCKET"), socket);
        return std::regex(
            std::regex_replace(withSocket, std::regex("XDISPLAY"), env["DISPLAY"].value_or("")));
    };
    const auto command = apptest::ProgramCommand(fault.Under, apptest::Closing(fault.Closed));

    if (fault.Window == Where::X) {
        apptest::ProgramRun program(*x, env, command);
        EXPECT_TRUE(program.Shown()) << program.Process().Output();
        EXPECT_EQ(program.Process().Output(), "");
        return;
    }
    Process program(command, env);
    if (fault.Window == Where::Nowhere) {
        const auto status = program.Wait(apptest::kStartDeadline);
        ASSERT_TRUE(status) << "still running: " << program.Output();
        EXPECT_EQ(*status, 1);
        EXPECT_TRUE(std::regex_match(program.Output(), line())) << program.Output();
        return;
    }
    // Frames, shown in the title the compositor gets, go on.
    ASSERT_TRUE(
        Eventually([&] { return apptest::AnyFrameRate(log->Titles()); }, apptest::kStartDeadline))
        << program.Output();
    const auto before = log->Titles().size();
    EXPECT_TRUE(Eventually([&] { return log->Titles().size() > before + 10; }));
    for (const char fd : std::string(fault.Closed)) {
        EXPECT_EQ(apptest::OpenOn(program.Pid(), fd - '0'), "/dev/null") << "descriptor " << fd;
    }
    EXPECT_TRUE(program.Running()) << program.Output();
    if (fault.Line != nullptr) {
        EXPECT_TRUE(std::regex_match(program.Output(), line())) << program.Output();
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ProgramWaylandFaultTest, testing::ValuesIn(kWaylandFaults),
                         [](const testing::TestParamInfo<WaylandFault>& param) {
                             return std::string(param.param.Name);
                         });

}  // namespace
