// A small Wayland compositor for the tests that sends what no sound one
// does: output scales and fractional scales out of any range, and
// configures larger than any buffer. It offers what the program needs to
// draw its own title bar (no xdg-decoration), answers every frame callback
// at once and releases every buffer as soon as it is committed, and says on
// standard output what it was shown: one line per commit of a surface with
// a buffer, "commit WIDTHxHEIGHT ink N", N the white pixels it read (of the
// top-left part, where the scene starts).
//
// It also touches what no real compositor on the tests' machines can: with
// --touch it offers two seats with a pointer and a touch screen each (and
// wp_viewporter, for the resize band), and once the window shows its bar
// it says "touching" and plays the script, steps parted by ';':
//   down SEAT ID SURFACE X Y   a finger down on the bar, border or content
//   motion SEAT ID X Y         it moved, on the surface it went down on
//   up SEAT ID / cancel SEAT   lifted / every finger taken over
//   enter SEAT SURFACE X Y     the seat's pointer over a surface
//   press SEAT / release SEAT  its primary button
//   caps SEAT none|pointer|touch|pointer+touch   the seat's capabilities
// Each event is 10 ms after the last on the compositor's clock; a step on a
// device the client has not taken yet (after caps) waits until it has. It
// says "down serial N" for each finger down, and "request NAME ARGS" for
// the window's requests that answer input (move, resize, show_window_menu,
// set_maximized, unset_maximized, set_minimized), a seat as its number.
//
// Usage: hostile_compositor RUNTIME SOCKET [--output-scale N]
//        [--preferred-scale N] [--configure WxH] [--touch SCRIPT]
//        [--silent-after-first-answer]
// --preferred-scale offers wp_fractional_scale_v1 and wp_viewporter too.
// --silent-after-first-answer answers the first round trip (wl_display.sync)
// and then reads and sends nothing more, the connection kept open: a
// compositor stuck after it started to answer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <linux/input-event-codes.h>
#include <memory>
#include <optional>
#include <signal.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-server.h>

extern "C" {
extern const wl_interface xdg_wm_base_interface;
extern const wl_interface wp_viewporter_interface;
extern const wl_interface wp_fractional_scale_manager_v1_interface;
}

namespace {

constexpr int kInspected = 2048;  // rows and columns of a buffer read for ink

struct Settings {
    std::int32_t OutputScale = 1;
    std::optional<std::uint32_t> Preferred;
    std::int32_t ConfigureWidth = 0, ConfigureHeight = 0;
    std::optional<std::string> Touch;  // the script
    bool SilentAfterFirstAnswer = false;
};

// Shared memory as the client handed it over.
struct Pool {
    void* Memory = MAP_FAILED;
    std::size_t Bytes = 0;
    int Fd = -1;
    ~Pool() {
        if (Memory != MAP_FAILED) {
            munmap(Memory, Bytes);
        }
        close(Fd);
    }
    void Map(std::size_t bytes) {
        if (Memory != MAP_FAILED) {
            munmap(Memory, Bytes);
        }
        Bytes = bytes;
        Memory = mmap(nullptr, Bytes, PROT_READ, MAP_SHARED, Fd, 0);
    }
};

struct BufferState {
    std::shared_ptr<Pool> From;
    std::int32_t Offset = 0, Width = 0, Height = 0, Stride = 0;
};

struct SurfaceState {
    wl_resource* Attached = nullptr;
    std::vector<wl_resource*> Callbacks;
    wl_resource* XdgSurface = nullptr;
    wl_resource* Toplevel = nullptr;
    bool Configured = false;
    bool Shown = false;  // committed with a buffer
    bool Sub = false;    // a sub-surface's
    bool Below = false;  // placed below its parent: the resize band
};

// Every object's user data: what the requests on it need to know.
struct ObjectState {
    std::shared_ptr<Pool> PoolPart;
    std::unique_ptr<BufferState> Buffer;
    std::unique_ptr<SurfaceState> Surface;
    wl_resource* SurfaceOf = nullptr;  // of an xdg_surface or a wl_subsurface
    int Seat = -1;                     // of a wl_seat, wl_pointer or wl_touch
};

// A seat offered with --touch, and the devices the client took since its
// capabilities last changed.
struct SeatState {
    std::uint32_t Capabilities = WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_TOUCH;
    std::vector<wl_resource*> Seats;
    wl_resource* Pointer = nullptr;
    wl_resource* Touch = nullptr;
};

constexpr int kSeats = 2;
constexpr std::uint32_t kStepMilliseconds = 10;

Settings settings;
wl_display* display = nullptr;
bool running = true;
bool answered = false;              // a round trip's callback has been sent
std::vector<wl_resource*> outputs;  // of the one client
std::vector<SeatState> seats;
std::vector<wl_resource*> surfaces;
std::vector<std::string> script;  // its steps
std::size_t nextStep = 0;
bool touching = false;
std::uint32_t clock = 0;  // milliseconds

int Dispatch(const void*, void* target, std::uint32_t opcode, const wl_message* message,
             wl_argument* args);

void DestroyObject(wl_resource* resource) {
    auto* state = static_cast<ObjectState*>(wl_resource_get_user_data(resource));
    std::erase(outputs, resource);
    std::erase(surfaces, resource);
    if (state->Seat >= 0) {
        SeatState& seat = seats[static_cast<std::size_t>(state->Seat)];
        std::erase(seat.Seats, resource);
        seat.Pointer = seat.Pointer == resource ? nullptr : seat.Pointer;
        seat.Touch = seat.Touch == resource ? nullptr : seat.Touch;
    }
    delete state;
}

wl_resource* Make(wl_client* client, const wl_interface* interface, int version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, interface, version, id);
    wl_resource_set_dispatcher(resource, Dispatch, nullptr, new ObjectState, DestroyObject);
    return resource;
}

ObjectState& StateOf(wl_resource* resource) {
    return *static_cast<ObjectState*>(wl_resource_get_user_data(resource));
}

// An object argument is the resource's own object, its first member.
wl_resource* ResourceOf(wl_object* object) { return reinterpret_cast<wl_resource*>(object); }

bool Is(wl_resource* resource, const wl_interface& interface) {
    return std::strcmp(wl_resource_get_class(resource), interface.name) == 0;
}

// White-ish pixels in the top-left part of the buffer.
long Ink(const BufferState& buffer) {
    const Pool& pool = *buffer.From;
    if (pool.Memory == MAP_FAILED) {
        return 0;
    }
    long ink = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(pool.Memory);
    for (std::int32_t y = 0; y < std::min(buffer.Height, kInspected); ++y) {
        for (std::int32_t x = 0; x < std::min(buffer.Width, kInspected); ++x) {
            const std::size_t at =
                static_cast<std::size_t>(buffer.Offset) +
                static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer.Stride) +
                static_cast<std::size_t>(x) * 4;
            if (at + 4 > pool.Bytes) {
                return ink;
            }
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, bytes + at, 4);
            ink += (pixel & 0xffffffU) == 0xffffffU ? 1 : 0;
        }
    }
    return ink;
}

void Configure(SurfaceState& surface, wl_resource* toplevel) {
    wl_array states;
    wl_array_init(&states);
    wl_resource_post_event(toplevel, 0, settings.ConfigureWidth, settings.ConfigureHeight, &states);
    wl_array_release(&states);
    wl_resource_post_event(surface.XdgSurface, 0, wl_display_next_serial(display));
    surface.Configured = true;
}

void Commit(wl_resource* resource) {
    SurfaceState& surface = *StateOf(resource).Surface;
    // The first commit of a toplevel asks for its first configure.
    if (surface.Toplevel != nullptr && !surface.Configured) {
        Configure(surface, surface.Toplevel);
    }
    if (surface.Attached != nullptr) {
        const BufferState& buffer = *StateOf(surface.Attached).Buffer;
        std::cout << "commit " << buffer.Width << "x" << buffer.Height << " ink " << Ink(buffer)
                  << std::endl;
        surface.Shown = true;
        wl_buffer_send_release(surface.Attached);
        surface.Attached = nullptr;
    }
    for (wl_resource* callback : surface.Callbacks) {
        wl_callback_send_done(callback, 0);
        wl_resource_destroy(callback);
    }
    surface.Callbacks.clear();
}

void MadeObject(wl_resource* target, wl_resource* made, const wl_argument* args) {
    if (Is(made, wl_surface_interface)) {
        StateOf(made).Surface = std::make_unique<SurfaceState>();
        surfaces.push_back(made);
        for (wl_resource* output : outputs) {
            if (wl_resource_get_client(output) == wl_resource_get_client(made)) {
                wl_surface_send_enter(made, output);
            }
        }
    } else if (Is(made, wl_shm_pool_interface)) {
        auto pool = std::make_shared<Pool>();
        pool->Fd = args[1].h;
        pool->Map(static_cast<std::size_t>(std::max(0, args[2].i)));
        StateOf(made).PoolPart = pool;
    } else if (Is(made, wl_buffer_interface)) {
        StateOf(made).Buffer = std::make_unique<BufferState>(
            BufferState{StateOf(target).PoolPart, args[1].i, args[2].i, args[3].i, args[4].i});
    } else if (std::strcmp(wl_resource_get_class(made), "xdg_surface") == 0) {
        wl_resource* surface = ResourceOf(args[1].o);
        StateOf(made).SurfaceOf = surface;
        StateOf(surface).Surface->XdgSurface = made;
    } else if (Is(made, wl_subsurface_interface)) {
        StateOf(made).SurfaceOf = ResourceOf(args[1].o);
        StateOf(ResourceOf(args[1].o)).Surface->Sub = true;
    } else if (Is(made, wl_pointer_interface) || Is(made, wl_touch_interface)) {
        const int seat = StateOf(target).Seat;
        StateOf(made).Seat = seat;
        SeatState& state = seats[static_cast<std::size_t>(seat)];
        (Is(made, wl_pointer_interface) ? state.Pointer : state.Touch) = made;
    } else if (std::strcmp(wl_resource_get_class(made), "xdg_toplevel") == 0) {
        StateOf(StateOf(target).SurfaceOf).Surface->Toplevel = made;
    } else if (std::strcmp(wl_resource_get_class(made), "wp_fractional_scale_v1") == 0 &&
               settings.Preferred) {
        wl_resource_post_event(made, 0, *settings.Preferred);
    }
}

// ---- Touching ------------------------------------------------------------

// The window's surface of the script's name: the toplevel's, or the
// sub-surface of the bar or of the band (placed below the content).
wl_resource* SurfaceNamed(std::string_view name) {
    for (wl_resource* resource : surfaces) {
        const SurfaceState& surface = *StateOf(resource).Surface;
        const bool named = name == "content"  ? surface.Toplevel != nullptr
                           : name == "border" ? surface.Sub && surface.Below
                                              : name == "bar" && surface.Sub && !surface.Below;
        if (named) {
            return resource;
        }
    }
    return nullptr;
}

// The window shows its bar, and every seat's client holds the devices the
// seat has.
bool ReadyToTouch() {
    wl_resource* content = SurfaceNamed("content");
    wl_resource* bar = SurfaceNamed("bar");
    if (content == nullptr || bar == nullptr || !StateOf(content).Surface->Shown ||
        !StateOf(bar).Surface->Shown) {
        return false;
    }
    return std::ranges::all_of(seats, [](const SeatState& seat) {
        return !seat.Seats.empty() &&
               ((seat.Capabilities & WL_SEAT_CAPABILITY_POINTER) == 0 || seat.Pointer != nullptr) &&
               ((seat.Capabilities & WL_SEAT_CAPABILITY_TOUCH) == 0 || seat.Touch != nullptr);
    });
}

wl_fixed_t Fixed(std::istream& in) {
    double value = 0;
    in >> value;
    return wl_fixed_from_double(value);
}

void SetCapabilities(SeatState& seat, const std::string& names) {
    seat.Capabilities = 0;
    if (names.find("pointer") != std::string::npos) {
        seat.Capabilities |= WL_SEAT_CAPABILITY_POINTER;
    }
    if (names.find("touch") != std::string::npos) {
        seat.Capabilities |= WL_SEAT_CAPABILITY_TOUCH;
    }
    // The old devices are the client's to release; the steps wait for new.
    seat.Pointer = nullptr;
    seat.Touch = nullptr;
    for (wl_resource* resource : seat.Seats) {
        wl_seat_send_capabilities(resource, seat.Capabilities);
    }
}

// One step; false, and nothing sent, while its device is not taken yet.
bool Play(const std::string& step) {
    std::istringstream in(step);
    std::string verb;
    std::size_t index = 0;
    in >> verb >> index;
    SeatState& seat = seats.at(index);
    if (verb == "caps") {
        std::string names;
        in >> names;
        SetCapabilities(seat, names);
        return true;
    }
    const bool pointing = verb == "enter" || verb == "press" || verb == "release";
    wl_resource* device = pointing ? seat.Pointer : seat.Touch;
    if (device == nullptr) {
        return false;
    }
    clock += kStepMilliseconds;
    const std::uint32_t serial = wl_display_next_serial(display);
    std::int32_t id = 0;
    std::string surface;
    if (verb == "down") {
        in >> id >> surface;
        const wl_fixed_t x = Fixed(in);
        wl_touch_send_down(device, serial, clock, SurfaceNamed(surface), id, x, Fixed(in));
        std::cout << "down serial " << serial << std::endl;
    } else if (verb == "motion") {
        in >> id;
        const wl_fixed_t x = Fixed(in);
        wl_touch_send_motion(device, clock, id, x, Fixed(in));
    } else if (verb == "up") {
        in >> id;
        wl_touch_send_up(device, serial, clock, id);
    } else if (verb == "cancel") {
        wl_touch_send_cancel(device);
        return true;
    } else if (verb == "enter") {
        in >> surface;
        const wl_fixed_t x = Fixed(in);
        wl_pointer_send_enter(device, serial, SurfaceNamed(surface), x, Fixed(in));
    } else {
        wl_pointer_send_button(
            device, serial, clock, BTN_LEFT,
            verb == "press" ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    }
    (pointing ? wl_pointer_send_frame : wl_touch_send_frame)(device);
    return true;
}

// Plays the script as far as it can, from when the window is ready for it.
void Touch() {
    if (!touching) {
        if (script.empty() || !ReadyToTouch()) {
            return;
        }
        touching = true;
        std::cout << "touching" << std::endl;
    }
    while (nextStep < script.size() && Play(script[nextStep])) {
        ++nextStep;
    }
}

// The window's requests that answer input, with their arguments.
void Report(std::string_view name, const wl_message* message, const wl_argument* args) {
    static constexpr std::string_view kReported[] = {
        "move", "resize", "show_window_menu", "set_maximized", "unset_maximized", "set_minimized"};
    if (std::ranges::find(kReported, name) == std::end(kReported)) {
        return;
    }
    std::cout << "request " << name;
    int argument = 0;
    for (const char* s = message->signature; *s != '\0'; ++s) {
        if (*s == 'o') {
            std::cout << " seat " << StateOf(ResourceOf(args[argument].o)).Seat;
        } else if (*s == 'u') {
            std::cout << " " << args[argument].u;
        } else if (*s == 'i') {
            std::cout << " " << args[argument].i;
        } else {
            continue;
        }
        ++argument;
    }
    std::cout << std::endl;
}

// One dispatcher for every object: each new object is made and listened
// to alike, destroy and release requests end it, and the few requests the
// compositor acts on are picked out by name.
int Dispatch(const void*, void* target, std::uint32_t, const wl_message* message,
             wl_argument* args) {
    auto* resource = static_cast<wl_resource*>(target);
    const std::string_view name = message->name;
    int argument = 0;
    for (const char* s = message->signature; *s != '\0'; ++s) {
        if (*s == '?' || (*s >= '0' && *s <= '9')) {
            continue;
        }
        if (*s == 'n' && message->types[argument] != nullptr) {
            wl_resource* made = Make(wl_resource_get_client(resource), message->types[argument],
                                     wl_resource_get_version(resource), args[argument].n);
            MadeObject(resource, made, args);
        } else if (*s == 'h' && !Is(resource, wl_shm_interface)) {
            close(args[argument].h);
        }
        ++argument;
    }
    if (name == "destroy" || name == "release") {
        wl_resource_destroy(resource);
    } else if (Is(resource, wl_surface_interface) && name == "attach") {
        StateOf(resource).Surface->Attached =
            args[0].o != nullptr ? ResourceOf(args[0].o) : nullptr;
    } else if (Is(resource, wl_surface_interface) && name == "frame") {
        // Made above; its id is the first argument.
        StateOf(resource).Surface->Callbacks.push_back(
            wl_client_get_object(wl_resource_get_client(resource), args[0].n));
    } else if (Is(resource, wl_surface_interface) && name == "commit") {
        Commit(resource);
    } else if (Is(resource, wl_shm_pool_interface) && name == "resize") {
        StateOf(resource).PoolPart->Map(static_cast<std::size_t>(std::max(0, args[0].i)));
    } else if (Is(resource, wl_subsurface_interface) && name == "place_below") {
        StateOf(StateOf(resource).SurfaceOf).Surface->Below = true;
    } else if (std::strcmp(wl_resource_get_class(resource), "xdg_toplevel") == 0) {
        Report(name, message, args);
    }
    Touch();
    return 0;
}

void BindAny(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    const auto* interface = static_cast<const wl_interface*>(data);
    wl_resource* resource = Make(client, interface, static_cast<int>(version), id);
    if (interface == &wl_shm_interface) {
        wl_shm_send_format(resource, WL_SHM_FORMAT_ARGB8888);
        wl_shm_send_format(resource, WL_SHM_FORMAT_XRGB8888);
    } else if (interface == &wl_output_interface) {
        outputs.push_back(resource);
        wl_output_send_geometry(resource, 0, 0, 300, 200, WL_OUTPUT_SUBPIXEL_UNKNOWN, "hostile",
                                "hostile", WL_OUTPUT_TRANSFORM_NORMAL);
        wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT, 1280, 800, 60000);
        wl_output_send_scale(resource, settings.OutputScale);
        wl_output_send_done(resource);
    }
}

void BindSeat(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    const auto index = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    wl_resource* resource = Make(client, &wl_seat_interface, static_cast<int>(version), id);
    StateOf(resource).Seat = index;
    SeatState& seat = seats[static_cast<std::size_t>(index)];
    seat.Seats.push_back(resource);
    wl_seat_send_capabilities(resource, seat.Capabilities);
}

int Stop(int, void*) {
    running = false;
    return 0;
}

// Notes the first answer to a round trip: wl_display.sync's callback, which
// libwayland-server sends on its own.
void Logged(void*, wl_protocol_logger_type type, const wl_protocol_logger_message* message) {
    if (type == WL_PROTOCOL_LOGGER_EVENT &&
        std::strcmp(wl_resource_get_class(message->resource), "wl_callback") == 0) {
        answered = true;
    }
}

// Until SIGTERM or SIGINT, which the event loop's signal sources keep
// blocked for sigwait.
void KeepSilent() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    int signal = 0;
    sigwait(&stop, &signal);
}

// wl_display_run, but for the silence: what was answered goes out first.
void Run(wl_event_loop* loop) {
    while (running) {
        wl_display_flush_clients(display);
        if (settings.SilentAfterFirstAnswer && answered) {
            KeepSilent();
            return;
        }
        wl_event_loop_dispatch(loop, -1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " RUNTIME SOCKET [options]\n";
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--silent-after-first-answer") {
            settings.SilentAfterFirstAnswer = true;
            continue;
        }
        if (i + 1 == argc) {
            break;
        }
        const char* value = argv[++i];
        if (option == "--output-scale") {
            settings.OutputScale = static_cast<std::int32_t>(std::strtol(value, nullptr, 10));
        } else if (option == "--preferred-scale") {
            settings.Preferred = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
        } else if (option == "--configure") {
            const std::string size = value;
            settings.ConfigureWidth = std::stoi(size);
            settings.ConfigureHeight = std::stoi(size.substr(size.find('x') + 1));
        } else if (option == "--touch") {
            settings.Touch = value;
        }
    }
    setenv("XDG_RUNTIME_DIR", argv[1], 1);
    display = wl_display_create();
    if (display == nullptr || wl_display_add_socket(display, argv[2]) != 0) {
        std::cerr << "could not listen on " << argv[2] << "\n";
        return 1;
    }
    wl_event_loop* loop = wl_display_get_event_loop(display);
    wl_event_loop_add_signal(loop, SIGTERM, Stop, nullptr);
    wl_event_loop_add_signal(loop, SIGINT, Stop, nullptr);
    wl_display_add_protocol_logger(display, Logged, nullptr);
    const auto offer = [](const wl_interface& interface, int version) {
        wl_global_create(display, &interface, version, const_cast<wl_interface*>(&interface),
                         BindAny);
    };
    offer(wl_compositor_interface, 4);
    offer(wl_shm_interface, 1);
    offer(wl_subcompositor_interface, 1);
    offer(wl_output_interface, 3);
    offer(xdg_wm_base_interface, 2);
    if (settings.Preferred) {
        offer(wp_viewporter_interface, 1);
        offer(wp_fractional_scale_manager_v1_interface, 1);
    }
    if (settings.Touch) {
        if (!settings.Preferred) {
            offer(wp_viewporter_interface, 1);
        }
        std::istringstream steps(*settings.Touch);
        for (std::string step; std::getline(steps, step, ';');) {
            script.push_back(step);
        }
        seats.resize(kSeats);
        for (int i = 0; i < kSeats; ++i) {
            wl_global_create(display, &wl_seat_interface, 5,
                             reinterpret_cast<void*>(static_cast<std::intptr_t>(i)), BindSeat);
        }
    }
    std::cout << "ready" << std::endl;
    Run(loop);
    wl_display_destroy_clients(display);
    wl_display_destroy(display);
    return 0;
}
