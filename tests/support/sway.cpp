// Starting sway for the tests as an unprivileged user, driving it with
// swaymsg, reading its window tree and taking its screenshots.
#include "tests/support/sway.h"

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "tests/support/compositor.h"

namespace testsupport {
namespace {

// A swaymsg or grim that takes longer has hung.
constexpr auto kToolDeadline = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// sway refuses to run as root: a test running as root runs it as nobody,
// which must own the runtime directory that its sockets go into.
constexpr const char* kUser = "nobody";
// Debian's name for the group; where getgrnam does not find it, a run as root ends in
// MakeRuntimeDirectory's exception.
constexpr const char* kGroup = "nogroup";

// Decides both who owns the runtime directory and whether setpriv goes before sway; the two must
// agree, or sway could not use its directory.
bool AsRoot() { return geteuid() == 0; }

std::string MakeRuntimeDirectory() {
    const std::string path = MakeTemporaryDirectory("gravity-test-sway");
    if (!AsRoot()) {
        return path;
    }
    const passwd* user = getpwnam(kUser);
    const group* group = getgrnam(kGroup);
    if (user == nullptr || group == nullptr ||
        chown(path.c_str(), user->pw_uid, group->gr_gid) != 0) {
        rmdir(path.c_str());
        throw std::runtime_error(std::string("could not give sway's runtime directory to ") +
                                 kUser + ":" + kGroup);
    }
    return path;
}

// Lean and the same every time: one output of the asked size, no X server,
// no bar, no background program, no pointer warps, no nagging dialog.
std::string Configuration(const Sway::Options& options) {
    // The mode counts device pixels, the scale divides them: 1280x800 at scale 2 gives clients a
    // 640x400 output, while a screenshot stays 1280x800.
    return "output * mode " + std::to_string(options.Width) + "x" + std::to_string(options.Height) +
           " position 0 0 scale " + std::to_string(options.Scale) +
           "\n"
           "xwayland disable\n"
           "swaynag_command -\n"
           "focus_follows_mouse no\n"
           "mouse_warping none\n"
           "default_border normal\n";
}

// sway names its sockets itself: "wayland-N" for clients, the first free
// N, and "sway-ipc.UID.PID.sock" for swaymsg.
void FindSockets(const std::string& runtime, std::string& socket, std::string& ipc) {
    // A directory that cannot be opened gives no entries; both names then keep their values, and
    // the next poll looks again.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(runtime, ignored)) {
        // libwayland puts a regular file "wayland-1.lock" beside the socket "wayland-1"; the
        // prefix test alone would accept either.
        if (!entry.is_socket(ignored)) {
            continue;
        }
        const std::string name = entry.path().filename();
        if (name.rfind("wayland-", 0) == 0) {
            // The bare name is enough here, as clients look it up in XDG_RUNTIME_DIR; swaymsg
            // needs the full path of its socket.
            socket = name;
        } else if (name.rfind("sway-ipc.", 0) == 0) {
            ipc = entry.path();
        }
    }
}

SwayRect RectOf(const Json& rect) {
    return {rect["x"].Int(), rect["y"].Int(), rect["width"].Int(), rect["height"].Int()};
}

// Walks depth first, a node before its children and tiled children before floating ones, which
// sets the order of Windows. Nodes without a pid, such as outputs and workspaces, are not recorded
// but still descended into.
void CollectWindows(const Json& node, std::vector<SwayWindow>& windows) {
    if (!node["pid"].IsNull()) {
        SwayWindow window;
        window.Id = static_cast<long>(node["id"].Number());
        window.Pid = static_cast<pid_t>(node["pid"].Int());
        window.Title = node["name"].String();
        window.Border = node["border"].String();
        window.Floating = node["type"].String() == "floating_con";
        window.Visible = node["visible"].Bool();
        window.Rect = RectOf(node["rect"]);
        window.WindowRect = RectOf(node["window_rect"]);
        windows.push_back(std::move(window));
    }
    // A workspace keeps its floating windows in a list apart from "nodes"; following one list
    // alone would lose windows.
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const Json& child : node[children].Items()) {
            CollectWindows(child, windows);
        }
    }
}

}  // namespace

Sway::Sway(Options options) {
    // setpriv runs it: Process would name setpriv alone as missing.
    if (!Runnable("sway")) {
        throw std::runtime_error("sway not found on PATH");
    }
    runtime_ = MakeRuntimeDirectory();
    const auto giveUp = [&](const std::string& why) {
        StopAndRemove(server_, runtime_, "sway");
        throw std::runtime_error(why);
    };
    const std::string config = runtime_ + "/config";
    std::ofstream(config) << Configuration(options);
    try {
        std::vector<std::string> command{"sway", "-c", config};
        if (AsRoot()) {
            command.insert(command.begin(), {"setpriv", std::string("--reuid=") + kUser,
                                             std::string("--regid=") + kGroup, "--clear-groups"});
        }
        std::map<std::string, std::optional<std::string>> env{
            {"XDG_RUNTIME_DIR", runtime_},    {"HOME", runtime_},
            {"WLR_BACKENDS", "headless"},     {"WLR_RENDERER", "pixman"},
            {"WLR_LIBINPUT_NO_DEVICES", "1"}, {"WAYLAND_DISPLAY", std::nullopt},
            {"DISPLAY", std::nullopt},        {"SWAYSOCK", std::nullopt}};
        if (options.XDisplay != nullptr) {
            env["WLR_BACKENDS"] = "x11";
            env["DISPLAY"] = options.XDisplay;
        }
        server_ = std::make_unique<Process>(command, env);
        server_->AwaitReady(
            "sway", "did not answer on its socket",
            [&] {
                FindSockets(runtime_, socket_, ipc_);
                return !socket_.empty() && !ipc_.empty() && Answers(runtime_, socket_);
            },
            kPollInterval);
    } catch (const std::exception& error) {
        giveUp(error.what());
    }
}

Sway::~Sway() { StopAndRemove(server_, runtime_, "sway"); }

std::map<std::string, std::optional<std::string>> Sway::ClientEnvironment() const {
    return {{"WAYLAND_DISPLAY", socket_},
            {"XDG_RUNTIME_DIR", runtime_},
            {"SWAYSOCK", ipc_},
            {"DISPLAY", std::nullopt}};
}

std::string Sway::Message(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"swaymsg", "--socket", ipc_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Process swaymsg(argv, ClientEnvironment());
    const std::optional<int> status = swaymsg.Wait(kToolDeadline);
    // An empty status, from a swaymsg that outlived the deadline, also differs from 0, so hanging
    // and failing both end here. A failed Tree reads "swaymsg -t get_tree exited with status 1: "
    // and then the output.
    if (status != 0) {
        std::string command;
        for (const std::string& argument : arguments) {
            command += " " + argument;
        }
        throw std::runtime_error("swaymsg" + command + " " +
                                 (status ? "exited with status " + std::to_string(*status)
                                         : std::string("did not end")) +
                                 ": " + swaymsg.Output());
    }
    return swaymsg.Output();
}

Json Sway::Tree() const { return Json::Parse(Message({"-t", "get_tree"})); }

std::vector<SwayWindow> Sway::Windows() const {
    std::vector<SwayWindow> windows;
    CollectWindows(Tree(), windows);
    return windows;
}

// Asks sway anew on each call; a client with several windows gets the first in tree order.
std::optional<SwayWindow> Sway::WindowOf(pid_t client) const {
    for (SwayWindow& window : Windows()) {
        if (window.Pid == client) {
            // The vector belongs to this loop alone, so its element can be moved out.
            return std::move(window);
        }
    }
    return std::nullopt;
}

Image Sway::Screenshot() const {
    const std::string path = runtime_ + "/screenshot.ppm";
    Process grim({"grim", "-t", "ppm", path}, ClientEnvironment());
    const std::optional<int> status = grim.Wait(kToolDeadline);
    if (status != 0) {
        throw std::runtime_error("grim failed: " + grim.Output());
    }
    Image image = ReadPpm(path, "grim");
    // Each call uses the same path; removing the file keeps a later call from reading this
    // picture.
    std::filesystem::remove(path);
    return image;
}

}  // namespace testsupport
