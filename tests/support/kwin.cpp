// Starting KWin nested on an Xvfb and reading its output back from the
// Xvfb's screen.
#include "tests/support/kwin.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "tests/support/compositor.h"

namespace testsupport {
namespace {

constexpr const char* kInstalled = "/usr/bin/kwin_wayland";
constexpr auto kPollInterval = std::chrono::milliseconds(20);

std::string MakeRuntimeDirectory() {
    char path[] = "/tmp/gravity-test-kwin-XXXXXX";
    if (mkdtemp(path) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return path;
}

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

}  // namespace

KWin::KWin(Options options)
    : options_(options), x_({.Width = options.Width, .Height = options.Height}) {
    if (!std::filesystem::exists(kInstalled)) {
        throw std::runtime_error(std::string(kInstalled) + " not found (Debian: kwin-wayland)");
    }
    runtime_ = MakeRuntimeDirectory();
    static int count = 0;
    socket_ = "gravity-test-kwin-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    // A bus of its own, not dbus-run-session's: stopped, that would leave
    // its bus daemon running.
    const std::string bus = runtime_ + "/bus";
    try {
        bus_ = std::make_unique<Process>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nosyslog",
                                     "--address=unix:path=" + bus},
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
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus},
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
    return client.Capture(client.Root(), options_.Width, options_.Height);
}

}  // namespace testsupport
