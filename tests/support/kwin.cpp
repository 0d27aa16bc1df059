// Starting KWin nested on an Xvfb, reading its output back from the Xvfb's
// screen, and running KWin's scripts over its session bus.
#include "tests/support/kwin.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "tests/support/compositor.h"

namespace testsupport {
namespace {

constexpr const char* kInstalled = "/usr/bin/kwin_wayland";
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// Debian's kwin_wayland carries a file capability (to raise its own
// resource limits) that a container may not grant, and then the kernel
// refuses to run it at all; a plain copy carries none and runs.
std::string UnprivilegedCopy(const std::string& directory) {
    const std::string copy = directory + "/kwin_wayland";
    std::filesystem::copy_file(kInstalled, copy);
    return copy;
}

// Written as the C locale writes it, whatever the test's locale.
std::string Decimal(double value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// KWin's window on the Xvfb shows the output in device pixels.
int Device(int logical, double scale) { return static_cast<int>(std::ceil(logical * scale)); }

}  // namespace

KWin::KWin(Options options)
    : options_(options),
      x_({.Width = Device(options.Width, options.Scale),
          .Height = Device(options.Height, options.Scale)}) {
    if (!std::filesystem::exists(kInstalled)) {
        throw std::runtime_error(std::string(kInstalled) + " not found (Debian: kwin-wayland)");
    }
    runtime_ = MakeTemporaryDirectory("gravity-test-kwin");
    static int count = 0;
    socket_ = "gravity-test-kwin-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    // A bus of its own, not dbus-run-session's: stopped, that would leave
    // its bus daemon running.
    const std::string bus = runtime_ + "/bus";
    busAddress_ = "unix:path=" + bus;
    try {
        bus_ = std::make_unique<Process>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nosyslog",
                                     "--address=" + busAddress_},
            std::map<std::string, std::optional<std::string>>{});
        bus_->AwaitReady(
            "dbus-daemon", "made no socket", [&] { return std::filesystem::exists(bus); },
            kPollInterval);
        server_ = std::make_unique<Process>(
            std::vector<std::string>{UnprivilegedCopy(runtime_), "--x11-display", x_.Display(),
                                     "--width", std::to_string(options.Width), "--height",
                                     std::to_string(options.Height), "--scale",
                                     Decimal(options.Scale), "--socket", socket_, "--no-lockscreen",
                                     "--no-global-shortcuts"},
            std::map<std::string, std::optional<std::string>>{
                {"XDG_RUNTIME_DIR", runtime_},
                {"HOME", runtime_},
                {"XDG_CONFIG_HOME", runtime_ + "/config"},
                {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
                {"DISPLAY", x_.Display()},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"QT_QPA_PLATFORM", std::nullopt}});
        server_->AwaitReady(
            "kwin_wayland", "did not answer on its socket",
            [&] { return Answers(runtime_, socket_); }, kPollInterval);
    } catch (const std::exception&) {
        Stop();
        throw;
    }
}

void KWin::Stop() noexcept {
    StopAndRemove(server_, runtime_, "kwin_wayland");
    if (bus_) {
        try {
            bus_->Stop();
        } catch (const std::exception&) {
            // A child that cannot be waited for is past helping.
        }
        bus_.reset();
    }
}

KWin::~KWin() { Stop(); }

std::map<std::string, std::optional<std::string>> KWin::ClientEnvironment() const {
    return {{"WAYLAND_DISPLAY", socket_}, {"XDG_RUNTIME_DIR", runtime_}, {"DISPLAY", std::nullopt}};
}

// Without a window manager on the Xvfb, KWin's window sits at the top left.
Image KWin::Screenshot() const {
    const XClient client(x_.Display());
    return client.Capture(client.Root(), Device(options_.Width, options_.Scale),
                          Device(options_.Height, options_.Scale));
}

// Loaded from a file under a name of its own, and run; KWin runs it from
// its own loop, so the caller waits for what it does.
void KWin::RunScript(const std::string& script) const {
    static int count = 0;
    const std::string name = "gravity-test-" + std::to_string(++count);
    const std::string path = runtime_ + "/" + name + ".js";
    std::ofstream(path) << script;
    const std::map<std::string, std::optional<std::string>> environment{
        {"DBUS_SESSION_BUS_ADDRESS", busAddress_}};
    const auto send = [&](const std::vector<std::string>& call) {
        std::vector<std::string> argv{"dbus-send", "--session", "--print-reply",
                                      "--dest=org.kde.KWin"};
        argv.insert(argv.end(), call.begin(), call.end());
        Process sent(argv, environment);
        const std::optional<int> status = sent.Wait(kServerStartDeadline);
        if (status != 0) {
            throw std::runtime_error("dbus-send " + call.at(1) + " failed: " + sent.Output());
        }
        return sent.Output();
    };
    const std::string loaded = send(
        {"/Scripting", "org.kde.kwin.Scripting.loadScript", "string:" + path, "string:" + name});
    std::smatch id;
    if (!std::regex_search(loaded, id, std::regex(R"(int32 (\d+))"))) {
        throw std::runtime_error("KWin did not load the script: " + loaded);
    }
    send({"/" + id[1].str(), "org.kde.kwin.Script.run"});
}

}  // namespace testsupport
