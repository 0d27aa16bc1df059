// Starting weston for the tests, its screenshots, scene graph and protocol log.
#include "tests/support/weston.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <wayland-client.h>

#include "tests/support/compositor.h"

namespace testsupport {
namespace {

// No panel, so that the area a maximised window gets does not change when
// the panel comes up after it; no idle timeout, so that the output never
// fades out under a long test.
constexpr const char* kConfiguration =
    "[core]\nidle-time=0\n[shell]\npanel-position=none\nbackground-color=0xff203040\n"
    "animation=none\nstartup-animation=none\n";

// How long the protocol log may take to pass on what weston wrote into it,
// on a loaded machine running the sanitizer build.
constexpr auto kLogDeadline = std::chrono::seconds(20);

// The mark's request, as the log shows it: a region that no client would
// make, on a region no surface uses, so nothing changes.
std::string MarkRequest(int mark) { return ".add(-1, -1, 1, " + std::to_string(mark) + ")"; }

bool SendMark(const std::string& runtime, const std::string& socket, int mark) {
    const std::string path = runtime + "/" + socket;
    wl_display* display = wl_display_connect(path.c_str());
    if (display == nullptr) {
        return false;
    }
    wl_compositor* compositor = nullptr;
    wl_registry* registry = wl_display_get_registry(display);
    static constexpr wl_registry_listener kListener{
        [](void* data, wl_registry* globals, std::uint32_t name, const char* interface,
           std::uint32_t) {
            if (std::string_view(interface) == wl_compositor_interface.name) {
                *static_cast<wl_compositor**>(data) = static_cast<wl_compositor*>(
                    wl_registry_bind(globals, name, &wl_compositor_interface, 1));
            }
        },
        [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry_add_listener(registry, &kListener, &compositor);
    bool sent = wl_display_roundtrip(display) >= 0 && compositor != nullptr;
    if (compositor != nullptr) {
        wl_region* region = wl_compositor_create_region(compositor);
        wl_region_add(region, -1, -1, 1, mark);
        wl_region_destroy(region);
        sent = sent && wl_display_roundtrip(display) >= 0;
        wl_compositor_destroy(compositor);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return sent;
}

}  // namespace

Weston::Weston(Options options)
    : options_(options), runtime_(MakeTemporaryDirectory("gravity-test-runtime")) {
    static int count = 0;
    socket_ = "gravity-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    const std::string config = runtime_ + "/weston.ini";
    std::ofstream(config) << kConfiguration;
    const bool onX = options.XDisplay != nullptr;
    const auto giveUp = [&](const std::string& why) {
        StopAndRemove(server_, runtime_, "weston");
        throw std::runtime_error(why);
    };
    try {
        server_ = std::make_unique<Process>(
            std::vector<std::string>{
                "weston", onX ? "--backend=x11-backend.so" : "--backend=headless-backend.so",
                "--use-pixman", "--socket=" + socket_, "--config=" + config, "--debug",
                "--width=" + std::to_string(options.Width),
                "--height=" + std::to_string(options.Height),
                "--scale=" + std::to_string(options.Scale)},
            std::map<std::string, std::optional<std::string>>{
                {"XDG_RUNTIME_DIR", runtime_},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"DISPLAY", onX ? std::optional<std::string>(options.XDisplay) : std::nullopt}});
        server_->AwaitReady(
            "weston", "did not answer on its socket", [&] { return Answers(runtime_, socket_); },
            std::chrono::milliseconds(20));
    } catch (const std::exception& error) {
        giveUp(error.what());
    }
}

Weston::~Weston() { StopAndRemove(server_, runtime_, "weston"); }

std::map<std::string, std::optional<std::string>> Weston::ClientEnvironment() const {
    return {{"WAYLAND_DISPLAY", socket_}, {"XDG_RUNTIME_DIR", runtime_}, {"DISPLAY", std::nullopt}};
}

void Weston::BecomeClient() const {
    setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    unsetenv("DISPLAY");
}

void Weston::Kill() { server_->Kill(); }

// weston-screenshooter writes a PNG into its working directory; ImageMagick
// turns it into plain RGB bytes.
Image Weston::Screenshot() const {
    const std::string directory = runtime_ + "/shots";
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    auto environment = ClientEnvironment();
    Process shooter({"sh", "-c", "cd '" + directory + "' && exec weston-screenshooter"},
                    environment);
    const auto status = shooter.Wait(std::chrono::seconds(10));
    std::string png;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        png = entry.path();
    }
    if (!status || *status != 0 || png.empty()) {
        throw std::runtime_error("weston-screenshooter failed: " + shooter.Output());
    }
    const std::string ppm = directory + "/shot.ppm";
    Process convert({"convert", png, "-depth", "8", ppm});
    if (convert.Wait(std::chrono::seconds(10)) != 0) {
        throw std::runtime_error("convert failed: " + convert.Output());
    }
    Image image = ReadPpm(ppm, "weston-screenshooter");
    // the output's own pixels
    if (image.Width != options_.Width * options_.Scale ||
        image.Height != options_.Height * options_.Scale) {
        throw std::runtime_error("the screenshot is not " +
                                 std::to_string(options_.Width * options_.Scale) + "x" +
                                 std::to_string(options_.Height * options_.Scale));
    }
    return image;
}

// The scene graph lists each view as "View N (role wl_subsurface, PID P,
// ..." with its place on the next line: "position: (x1, y1) -> (x2, y2)".
std::vector<std::array<int, 4>> Weston::SubsurfacesOf(pid_t client) const {
    Process dump({"weston-debug", "scene-graph"}, ClientEnvironment());
    dump.Wait(std::chrono::seconds(5));
    const std::string text = dump.Output();
    const std::string view = "(role wl_subsurface, PID " + std::to_string(client) + ",";
    std::vector<std::array<int, 4>> found;
    for (std::size_t at = text.find(view); at != std::string::npos; at = text.find(view, at + 1)) {
        const std::size_t position = text.find("position: (", at);
        if (position == std::string::npos) {
            break;
        }
        // The four numbers of the line, whatever stands between them.
        const std::size_t end = text.find('\n', position);
        const char* cursor = text.c_str() + position;
        const char* const last = text.c_str() + (end == std::string::npos ? text.size() : end);
        std::array<int, 4> box{};
        std::size_t numbers = 0;
        while (numbers < box.size() && cursor < last) {
            int value = 0;
            const auto [next, error] = std::from_chars(cursor, last, value);
            if (error == std::errc()) {
                box[numbers++] = value;
                cursor = next;
            } else {
                ++cursor;  // not a number: "position: (", ", ", ") -> ("
            }
        }
        if (numbers == box.size()) {
            found.push_back(box);
        }
    }
    return found;
}

// The stream starts once the reader has subscribed, which shows only in
// traffic: a client of its own makes some until the log has it.
ProtocolLog::ProtocolLog(const Weston& weston)
    : runtime_(weston.RuntimeDirectory()),
      socket_(weston.Socket()),
      reader_({"weston-debug", "proto"}, weston.ClientEnvironment()) {
    reader_.AwaitReady(
        "weston-debug proto", "showed no traffic",
        [&] {
            if (reader_.Output().find("rq wl_display@1.") != std::string::npos) {
                return true;
            }
            Answers(weston.RuntimeDirectory(), weston.Socket());
            return false;
        },
        std::chrono::milliseconds(10));
}

// weston logs each client's traffic as it handles it, one client after
// another: what it logged before the mark's request comes before it.
void ProtocolLog::Mark() const {
    const int mark = ++marks_;
    if (!SendMark(runtime_, socket_, mark)) {
        throw std::runtime_error("could not send a mark to weston at " + socket_);
    }
    const std::string request = MarkRequest(mark);
    const auto end = std::chrono::steady_clock::now() + kLogDeadline;
    while (reader_.Output().find(request) == std::string::npos) {
        if (!reader_.Running() || std::chrono::steady_clock::now() > end) {
            throw std::runtime_error("the protocol log did not show the mark " + request +
                                     " within " + std::to_string(kLogDeadline.count()) + " s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Requests appear as `... rq xdg_toplevel@11.set_title("text")`.
std::vector<std::string> ProtocolLog::Arguments(const std::string& request) const {
    const std::string text = reader_.Output();
    const std::string key = "." + request + "(\"";
    std::vector<std::string> found;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const std::size_t line = text.rfind('\n', at);
        const std::size_t start = line == std::string::npos ? 0 : line + 1;
        if (text.find("rq xdg_toplevel@", start) > at) {
            continue;  // an event, or another interface
        }
        const std::size_t from = at + key.size();
        const std::size_t to = text.find("\")\n", from);
        if (to == std::string::npos) {
            break;  // written only in part so far
        }
        found.push_back(text.substr(from, to - from));
    }
    return found;
}

std::vector<std::string> ProtocolLog::Lines() const {
    const std::string text = reader_.Output();
    std::vector<std::string> lines;
    for (std::size_t at = 0, end = text.find('\n'); end != std::string::npos;
         at = end + 1, end = text.find('\n', at)) {
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

std::vector<std::string> ProtocolLog::Titles() const { return Arguments("set_title"); }
std::vector<std::string> ProtocolLog::AppIds() const { return Arguments("set_app_id"); }

}  // namespace testsupport
