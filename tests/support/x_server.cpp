#include "tests/support/x_server.h"

#include <X11/Xauth.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <optional>
#include <poll.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/x11/connection.h"
#include "platform/x11/handles.h"
#include "tests/support/x11/readback.h"

namespace testsupport {
namespace {

using platform::x11::Reply;

// Xvfb writes the number of the display it found free to the descriptor
// given with -displayfd, once it accepts connections. Returns ":N".
std::string ReadDisplayName(int fd, Process& server, const std::string& name) {
    std::string display = ":";
    const auto end = std::chrono::steady_clock::now() + kServerStartDeadline;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char c = 0;
            const ssize_t n = read(fd, &c, 1);
            if (n <= 0) {
                // Closed: the server is ending (its descriptors close just
                // before it can be waited for), so its status is near.
                server.Wait(kStopGrace);
                throw std::runtime_error(
                    server.NotStarted(name, "closed its -displayfd without a display number"));
            }
            if (c == '\n') {
                return display;
            }
            display += c;
        } else if (!server.Running()) {
            break;
        }
    }
    throw std::runtime_error(server.NotStarted(
        name,
        "gave no display number within " + std::to_string(kServerStartDeadline.count()) + " s"));
}

// The socket of display ":N", and its lock file (which Xvfb makes only for a
// display number it is given, not one it picks with -displayfd).
std::string SocketPath(const std::string& display) {
    // Dropping the colon turns ":97" into "/tmp/.X11-unix/X97", and likewise "/tmp/.X97-lock"
    // below.
    return "/tmp/.X11-unix/X" + display.substr(1);
}
std::string LockPath(const std::string& display) { return "/tmp/.X" + display.substr(1) + "-lock"; }

// What a server that could not clean up after itself (killed) leaves of the
// display: its socket and lock file. They are removed only while they are
// the server's own, not those of another that has taken the display since:
// the socket it made, and a lock naming it.
void RemoveLeftovers(const std::string& display, pid_t server, std::optional<FileIdentity> socket) {
    const std::string socketPath = SocketPath(display);
    if (socket && IdentityOf(socketPath) == socket) {
        unlink(socketPath.c_str());
    }
    const std::string lockPath = LockPath(display);
    std::ifstream lock(lockPath);
    long owner = 0;
    if (lock >> owner && owner == server) {
        unlink(lockPath.c_str());
    }
}

// An authority file with one random MIT-MAGIC-COOKIE-1 for any display
// (FamilyWild, no address, no display number): the server takes every
// cookie in its -auth file, whatever display it is written for.
std::string WriteAuthorityFile() {
    // A writable array, because mkstemp replaces the six X's in place; the finished name is what
    // the function returns.
    char path[] = "/tmp/gravity-test-auth-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        throw std::runtime_error("mkstemp failed");
    }
    // Once this succeeds the stream owns the descriptor, so only the failure branch closes it by
    // hand.
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        throw std::runtime_error("fdopen failed");
    }
    std::random_device random;
    std::array<char, 16> cookie{};
    for (char& byte : cookie) {
        byte = static_cast<char>(random() & 0xFF);
    }
    std::string name = "MIT-MAGIC-COOKIE-1";
    char empty[] = "";
    // The entry only points at the local buffers, which must outlive XauWriteAuth. The lengths of
    // address and number stay at the zero set here.
    Xauth entry{};
    entry.family = 0xFFFF;  // FamilyWild: any address
    entry.address = empty;
    entry.number = empty;
    entry.name_length = static_cast<unsigned short>(name.size());
    entry.name = name.data();
    entry.data_length = static_cast<unsigned short>(cookie.size());
    entry.data = cookie.data();
    const bool written = XauWriteAuth(file, &entry) == 1;
    // fclose stands first so that the stream is closed even when the write failed. It also reports
    // errors in flushing buffered bytes, which XauWriteAuth may not have seen.
    if (std::fclose(file) != 0 || !written) {
        unlink(path);
        throw std::runtime_error("could not write the authority file");
    }
    return path;
}

// Xorg's dummy driver: a mode of the screen's size for each rate, named by
// it. The blanking makes a frame 1,000,000 pixels (whole kHz of dot clock
// give the rate exactly) where the screen leaves room for it.
constexpr const char* kDummyDriver = "/usr/lib/xorg/modules/drivers/dummy_drv.so";

std::string ModeName(double hertz) {
    std::ostringstream name;
    name << "gravity" << hertz;
    return name.str();
}

// A mode's timings after its name, as a Modeline and xrandr --newmode take
// them.
std::string ModeTimings(int width, int height, double hertz) {
    const int htotal = std::max(width + 160, 1250);
    const int vtotal = std::max(height + 32, 800);
    std::ostringstream out;
    out << std::fixed << std::setprecision(3) << htotal * vtotal * hertz / 1e6 << ' ' << width
        << ' ' << width + 48 << ' ' << width + 80 << ' ' << htotal << ' ' << height << ' '
        << height + 3 << ' ' << height + 8 << ' ' << vtotal << " -hsync +vsync";
    return out.str();
}

std::string XorgConfiguration(const XServer::Options& options) {
    std::ostringstream out;
    // No input devices from udev, no switch of virtual terminals.
    out << "Section \"ServerFlags\"\n"
           "  Option \"AutoAddDevices\" \"false\"\n"
           "  Option \"AutoEnableDevices\" \"false\"\n"
           "  Option \"DontVTSwitch\" \"true\"\n"
           "EndSection\n";
    out << "Section \"Device\"\n  Identifier \"dummy\"\n  Driver \"dummy\"\n"
        << "  VideoRam " << std::int64_t{options.Width} * options.Height * 4 / 1024 + 4096
        << "\nEndSection\n";
    out << "Section \"Monitor\"\n  Identifier \"monitor\"\n"
           "  HorizSync 1.0-2000.0\n  VertRefresh 1.0-1000.0\n";
    for (const double hertz : options.RefreshRates) {
        out << "  Modeline \"" << ModeName(hertz) << "\" "
            << ModeTimings(options.Width, options.Height, hertz) << "\n";
    }
    out << "EndSection\n";
    out << "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"dummy\"\n"
        << "  Monitor \"monitor\"\n  DefaultDepth " << options.Depth << "\n"
        << "  SubSection \"Display\"\n    Depth " << options.Depth << "\n    Modes";
    for (const double hertz : options.RefreshRates) {
        out << " \"" << ModeName(hertz) << '"';
    }
    out << "\n    Virtual " << options.Width << ' ' << options.Height
        << "\n  EndSubSection\nEndSection\n";
    return out.str();
}

}  // namespace

std::string XorgProblem() {
    if (geteuid() != 0) {
        return "Xorg with the dummy driver needs root";
    }
    if (access("/usr/bin/Xorg", X_OK) != 0 || access(kDummyDriver, R_OK) != 0) {
        return "Xorg or its dummy driver is not installed (xserver-xorg-core, "
               "xserver-xorg-video-dummy)";
    }
    return {};
}

XServer::XServer(Options options)
    : windowManagerCommand_(options.WindowManagerCommand),
      refreshRates_(options.RefreshRates),
      size_{options.Width, options.Height} {
    // A test that starts an X server runs the program on X, not on the
    // compositor of the session it was started from.
    unsetenv("WAYLAND_DISPLAY");
    if (options.RequireCookie) {
        authorityFile_ = WriteAuthorityFile();
    }
    try {
        Launch(options);
        if (options.WindowManager) {
            StartWindowManager();
        }
    } catch (...) {
        Release();
        throw;
    }
}

XServer::~XServer() {
    try {
        Release();
    } catch (const std::exception&) {
        // A child that cannot be waited for is past helping.
    }
}

void XServer::Launch(const Options& options) {
    int fds[2];
    if (pipe(fds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string screen = std::to_string(options.Width) + "x" +
                               std::to_string(options.Height) + "x" + std::to_string(options.Depth);
    std::vector<std::string> command =
        options.RefreshRates.empty()
            ? std::vector<std::string>{"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                       "-screen",   "0",          screen,
                                       "-nolisten", "tcp",        "-noreset"}
            : XorgCommand(options, fds[1]);
    if (!authorityFile_.empty()) {
        command.insert(command.end(), {"-auth", authorityFile_});
    }
    if (options.VisualClass >= 0) {
        command.insert(command.end(), {"-cc", std::to_string(options.VisualClass)});
    }
    try {
        server_ = std::make_unique<Process>(command);
        close(fds[1]);
        fds[1] = -1;
        display_ = ReadDisplayName(fds[0], *server_, command.front());
        socket_ = IdentityOf(SocketPath(display_));
    } catch (...) {
        close(fds[0]);
        if (fds[1] >= 0) {
            close(fds[1]);
        }
        throw;
    }
    close(fds[0]);
}

// Its configuration and log in a directory of its own; -config with a path
// needs root, as Xorg does.
std::vector<std::string> XServer::XorgCommand(const Options& options, int displayFd) {
    xorgDirectory_ = MakeTemporaryDirectory("gravity-test-xorg");
    const std::string config = xorgDirectory_ + "/xorg.conf";
    std::ofstream(config) << XorgConfiguration(options);
    mkdir((xorgDirectory_ + "/xorg.conf.d").c_str(), 0700);
    std::vector<std::string> command{"Xorg",
                                     "-config",
                                     config,
                                     "-configdir",
                                     xorgDirectory_ + "/xorg.conf.d",
                                     "-logfile",
                                     xorgDirectory_ + "/Xorg.log",
                                     "-displayfd",
                                     std::to_string(displayFd),
                                     "-nolisten",
                                     "tcp",
                                     "-noreset",
                                     "-novtswitch",
                                     "-sharevts"};
    return command;
}

namespace {

// Runs xrandr with the arguments on the display; its output when it failed.
std::optional<std::string> Xrandr(const std::string& display,
                                  const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xrandr"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    Process xrandr(command, {{"DISPLAY", display}});
    if (xrandr.Wait(kServerStartDeadline) == 0) {
        return std::nullopt;
    }
    return xrandr.Output();
}

}  // namespace

// A mode of a rate below what Xorg takes from its configuration (1 Hz) is
// made as a client can make one, and then made current.
void XServer::SwitchRefreshRate(double hertz) const {
    const std::string name = ModeName(hertz);
    if (std::find(refreshRates_.begin(), refreshRates_.end(), hertz) == refreshRates_.end()) {
        std::vector<std::string> newMode = {"--newmode", name};
        std::istringstream timings(ModeTimings(size_.W, size_.H, hertz));
        for (std::string word; timings >> word;) {
            newMode.push_back(word);
        }
        if (const auto failed = Xrandr(display_, newMode)) {
            throw std::runtime_error("xrandr could not make " + name + ": " + *failed);
        }
        if (const auto failed = Xrandr(display_, {"--addmode", "DUMMY0", name})) {
            throw std::runtime_error("xrandr could not add " + name + ": " + *failed);
        }
    }
    if (const auto failed = Xrandr(display_, {"--output", "DUMMY0", "--mode", name})) {
        throw std::runtime_error("xrandr could not switch to " + name + ": " + *failed);
    }
}

// The window manager first, while its server still runs; then the server,
// and whatever it could not remove itself.
void XServer::Release() {
    StopWindowManager();
    if (server_) {
        const pid_t pid = server_->Pid();
        server_->Stop();
        if (!display_.empty()) {
            RemoveLeftovers(display_, pid, socket_);
        }
        server_.reset();
    }
    if (!authorityFile_.empty()) {
        unlink(authorityFile_.c_str());
    }
    if (!xorgDirectory_.empty()) {
        std::filesystem::remove_all(xorgDirectory_);
    }
}

void XServer::StartWindowManager() {
    windowManager_ = std::make_unique<Process>(
        windowManagerCommand_,
        std::map<std::string, std::optional<std::string>>{{"DISPLAY", display_}});
    // The manager announces itself on the root window early in its start-up,
    // and drops the requests of windows mapped before it has finished: such a
    // window stays unmanaged for good. So it is ready once it has framed a
    // probe window, mapped again and again until it does.
    XClient client(display_);
    const bool announced = Eventually(
        [&] { return !client.CardinalProperty(client.Root(), "_NET_SUPPORTING_WM_CHECK").empty(); },
        kServerStartDeadline);
    bool framed = false;
    if (announced) {
        xcb_connection_t* c = client.Connection();
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, client.Root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const auto isFramed = [&] {
            const Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr));
            return tree && tree->parent != client.Root();
        };
        const auto end = std::chrono::steady_clock::now() + kServerStartDeadline;
        while (!framed && std::chrono::steady_clock::now() < end) {
            xcb_unmap_window(c, probe);
            xcb_map_window(c, probe);
            xcb_flush(c);
            framed = Eventually(isFramed, std::chrono::milliseconds(250));
        }
        // The next client to connect gets the probe's range of ids, so its
        // first window gets the probe's id: openbox must be done with the
        // probe first, or it takes the new window for the probe.
        xcb_destroy_window(c, probe);
        client.Sync();
        framed = framed && Eventually([&] {
                     const auto managed =
                         client.CardinalProperty(client.Root(), "_NET_CLIENT_LIST");
                     return std::find(managed.begin(), managed.end(), probe) == managed.end();
                 });
    }
    if (!framed) {
        const std::string within = " within " + std::to_string(kServerStartDeadline.count()) + " s";
        throw std::runtime_error(windowManager_->NotStarted(
            windowManagerCommand_.front(),
            (announced ? "did not frame a window" : "did not announce itself") + within));
    }
}

// Clearing the pointer makes a second call do nothing, as happens when Kill is followed by
// Release.
void XServer::StopWindowManager() {
    if (windowManager_) {
        windowManager_->Stop();
        windowManager_.reset();
    }
}

void XServer::Kill() {
    StopWindowManager();
    // server_ is kept, so that Release still has the process id with which to remove what the
    // killed server left.
    server_->Kill();
}

XClient::XClient(const std::string& display) {
    int screen = 0;
    connection_ = xcb_connect(display.c_str(), &screen);
    // xcb_connect returns an object even when it fails, and that object must be disconnected too;
    // the destructor will not do it after a throw.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to " + display);
    }
    // Walks to the screen named in the display: none to skip for ":97", one for ":97.1". screen_
    // points into the connection's own setup data and is valid only as long as the connection.
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screen; ++i) {
        xcb_screen_next(&roots);
    }
    screen_ = roots.data;
}

XClient::~XClient() { xcb_disconnect(connection_); }

// The 0 for only_if_exists makes the server create a name it does not know yet, so XCB_NONE means
// that the request itself failed.
xcb_atom_t XClient::Atom(std::string_view name) const {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : XCB_NONE;
}

namespace {

// The length counts units of four bytes, so at most 65536 * 4 = 262144 bytes come back and a
// longer value is cut off.
Reply<xcb_get_property_reply_t> GetProperty(xcb_connection_t* c, xcb_window_t window,
                                            xcb_atom_t property) {
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
        nullptr));
}

// Copies a property out of its reply as items of T. The format is the item size in bits, so 32 is
// needed for a four-byte T; a property that is not set has format 0 and gives an empty vector. The
// value length is in bytes: 12 bytes make three such items.
template <class T>
std::vector<T> Values(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 8 * sizeof(T)) {
        return {};
    }
    const T* values = static_cast<const T*>(xcb_get_property_value(reply));
    return {values, values + xcb_get_property_value_length(reply) / static_cast<int>(sizeof(T))};
}

}  // namespace

std::string XClient::StringProperty(xcb_window_t window, std::string_view property) const {
    const auto reply = GetProperty(connection_, window, Atom(property));
    const auto bytes = Values<char>(reply.get());
    return {bytes.begin(), bytes.end()};
}

xcb_atom_t XClient::PropertyType(xcb_window_t window, std::string_view property) const {
    const auto reply = GetProperty(connection_, window, Atom(property));
    return reply ? reply->type : xcb_atom_t{XCB_NONE};
}

std::vector<xcb_atom_t> XClient::AtomsProperty(xcb_window_t window,
                                               std::string_view property) const {
    return Values<xcb_atom_t>(GetProperty(connection_, window, Atom(property)).get());
}

std::vector<std::uint32_t> XClient::CardinalProperty(xcb_window_t window,
                                                     std::string_view property) const {
    return Values<std::uint32_t>(GetProperty(connection_, window, Atom(property)).get());
}

// Searches the tree depth first from the root, a window before its children, and repeats until a
// match or the deadline. The first match wins.
std::optional<xcb_window_t> XClient::FindWindow(std::string_view name,
                                                std::chrono::milliseconds deadline) const {
    std::optional<xcb_window_t> found;
    const std::function<void(xcb_window_t)> search = [&](xcb_window_t window) {
        const std::string wmClass = StringProperty(window, "WM_CLASS");
        // WM_CLASS holds the instance and the class, each ended by a zero byte. For "gravity-test"
        // the first zero is at index 12, so only the instance is compared.
        if (wmClass.substr(0, wmClass.find('\0')) == name) {
            found = window;
            return;
        }
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
        // A window may be destroyed between the two queries; its branch is then passed over.
        if (!tree) {
            return;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()) && !found; ++i) {
            search(children[i]);
        }
    };
    Eventually(
        [&] {
            search(Root());
            return found.has_value();
        },
        deadline);
    return found;
}

Geometry XClient::WindowGeometry(xcb_window_t window) const {
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    // The geometry reply places a window relative to its parent, which may be a frame, so its
    // origin is translated to root coordinates.
    const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, Root(), 0, 0), nullptr));
    if (!geometry || !origin) {
        return {0, 0, 0, 0};
    }
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

bool XClient::Viewable(xcb_window_t window) const {
    const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Tests the window against the screen and, when it has been framed, against its immediate parent,
// which would clip it. Other windows lying on top are not considered.
bool XClient::ShownWhole(xcb_window_t window) const {
    if (!Viewable(window)) {
        return false;
    }
    xcb_connection_t* c = connection_;
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree) {
        return false;
    }
    const auto inside = [](const Geometry& inner, const Geometry& outer) {
        // Shared edges count as inside: X 480 with width 800 ends at 1280 and fits a root 1280
        // wide, while X 481 does not.
        return inner.X >= outer.X && inner.Y >= outer.Y &&
               inner.X + inner.Width <= outer.X + outer.Width &&
               inner.Y + inner.Height <= outer.Y + outer.Height;
    };
    const Geometry g = WindowGeometry(window);
    return inside(g, WindowGeometry(Root())) &&
           (tree->parent == Root() || inside(g, WindowGeometry(tree->parent)));
}

Image XClient::Capture(xcb_drawable_t drawable, int width, int height) const {
    try {
        return x11::ReadImage(connection_, drawable, width, height,
                              platform::x11::Colours(connection_, *screen_));
    } catch (const platform::Error&) {
        // A refusal, such as for an unmapped window, yields an empty image, so callers can tell it
        // by its size.
        return {};
    }
}

void XClient::SendDeleteWindow(xcb_window_t window) const {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom("WM_PROTOCOLS");
    message.data.data32[0] = Atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window, without going through a window manager.
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

void XClient::Resize(xcb_window_t window, int width, int height) const {
    // The values must follow the order of the mask bits, width before height. Under a window
    // manager this is only a request, which it may alter.
    const std::uint32_t size[] = {static_cast<std::uint32_t>(width),
                                  static_cast<std::uint32_t>(height)};
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    xcb_flush(connection_);
}

namespace {

void AskWindowManager(const XClient& client, xcb_window_t window, std::string_view type,
                      std::uint32_t value) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = client.Atom(type);
    message.data.data32[0] = value;
    // Goes to the root with the masks a window manager listens on there; the window meant is named
    // inside the message. The Sync after it shows that the server has passed the message on, not
    // that the manager has acted.
    xcb_send_event(client.Connection(), 0, client.Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    client.Sync();
}

}  // namespace

void XClient::Minimise(xcb_window_t window) const {
    constexpr std::uint32_t kIconicState = 3;
    AskWindowManager(*this, window, "WM_CHANGE_STATE", kIconicState);
}

void XClient::Activate(xcb_window_t window) const {
    constexpr std::uint32_t kFromPager = 2;  // as a taskbar asks
    AskWindowManager(*this, window, "_NET_ACTIVE_WINDOW", kFromPager);
}

void XClient::Sync() const {
    // The server handles a connection's requests in order, so this reply proves that the earlier
    // ones were carried out. The reply is the caller's to free.
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

std::uint16_t XClient::TakeFreeColours() const {
    const xcb_colormap_t colormap = screen_->default_colormap;
    // An allocation is granted whole or not at all, so counting down finds the largest one
    // possible: with 20 of 256 cells in use, 256 to 237 are refused and 236 is granted. The cells
    // stay taken while this connection is open.
    for (std::uint16_t cells = 256; cells > 0; --cells) {
        const Reply<xcb_alloc_color_cells_reply_t> taken(xcb_alloc_color_cells_reply(
            connection_, xcb_alloc_color_cells(connection_, 0, colormap, cells, 0), nullptr));
        if (taken) {
            return cells;
        }
    }
    return 0;
}

// Only one client at a time may redirect the root's children, so this returns false while a window
// manager runs. The checked request waits for the server's verdict, so on true the redirection is
// already in force.
bool XClient::RedirectMaps() const {
    const std::uint32_t mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT};
    const Reply<xcb_generic_error_t> error(xcb_request_check(
        connection_,
        xcb_change_window_attributes_checked(connection_, Root(), XCB_CW_EVENT_MASK, mask)));
    return error == nullptr;
}

std::optional<xcb_window_t> XClient::NextMapRequest(std::chrono::milliseconds deadline) const {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        // The queue is emptied before sleeping, because xcb may have read events off the socket
        // already and poll would not report those. Events of other kinds are dropped.
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
            // The mask clears the top bit, which marks events that a client sent with SendEvent.
            if ((event->response_type & 0x7F) == XCB_MAP_REQUEST) {
                return reinterpret_cast<const xcb_map_request_event_t*>(event.get())->window;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        // Leaving at zero or below also keeps a negative timeout from poll, which would wait
        // without end.
        if (left.count() <= 0 || xcb_connection_has_error(connection_)) {
            return std::nullopt;
        }
        pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left.count()));
    }
}

// Also shows a window taken from NextMapRequest: the client that holds the redirection is not
// itself redirected.
void XClient::Map(xcb_window_t window) const {
    xcb_map_window(connection_, window);
    xcb_flush(connection_);
}

}  // namespace testsupport
