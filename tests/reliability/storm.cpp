// The storm's steps against the window, its settling, and blowing it for a while.
#include "tests/reliability/storm.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace reliability {
namespace {

// Drives one target window through random X requests sent over a separate client connection. Step
// takes in the replies, picks an act by time or by weight and hands it to Do, which sends it,
// flushes and counts it. The helpers under Do only queue their requests, so whoever calls them
// must flush or sync, as Do and Settle do. managerRunning_ and managerChanged_ decide when the
// window manager is due to stop or start, and one random generator feeds every choice and pause.
// Settle ends the disorder and waits for a steady maximised window; Blow repeats Step and Pause
// for a given time.
struct FreeDeleter {
    // XCB hands out events from malloc, so they must go back through free, not delete.
    void operator()(void* p) const { std::free(p); }
};

// Client messages for the window manager go to the root window, where it
// listens with these masks (EWMH, ICCCM 4.1.4).
constexpr std::uint32_t kToWindowManager =
    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kStateRemove = 0;
constexpr std::uint32_t kStateAdd = 1;
constexpr std::uint32_t kSourcePager = 2;  // as a taskbar would ask
// _NET_MOVERESIZE_WINDOW: north-west gravity, with x, y, width and height.
constexpr std::uint32_t kMoveResizeFlags = 1U | (0xFU << 8) | (kSourcePager << 12);

// Indexed by the value of Act, so the order must match the enum. A name too few would still
// compile and leave a null pointer for Tally to build a string from.
constexpr std::array<const char*, static_cast<std::size_t>(Act::kCount)> kNames = {
    "resize", "move-resize", "maximise", "minimise", "restore",
    "cover",  "cover-all",   "uncover",  "stop-wm",  "start-wm"};

bool Contains(const std::vector<xcb_atom_t>& atoms, xcb_atom_t atom) {
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

}  // namespace

// client_ is declared before the atoms and so exists when they are looked up. The same seed gives
// the same random numbers, but not the same run: Step also goes by the clock.
Storm::Storm(testsupport::XServer& server, xcb_window_t target, StormOptions options)
    : server_(server),
      client_(server.Display()),
      target_(target),
      options_(options),
      random_(options.Seed),
      netWmState_(client_.Atom("_NET_WM_STATE")),
      maximisedVert_(client_.Atom("_NET_WM_STATE_MAXIMIZED_VERT")),
      maximisedHorz_(client_.Atom("_NET_WM_STATE_MAXIMIZED_HORZ")),
      wmChangeState_(client_.Atom("WM_CHANGE_STATE")),
      activeWindow_(client_.Atom("_NET_ACTIVE_WINDOW")),
      moveResize_(client_.Atom("_NET_MOVERESIZE_WINDOW")) {
    // Read once; the ranges in Resize and Cover rest on this size.
    const testsupport::Geometry root = client_.WindowGeometry(client_.Root());
    screenWidth_ = root.Width;
    screenHeight_ = root.Height;

    // A plain window of another client, over everything: override-redirect,
    // so that no window manager places it elsewhere or stacks it below.
    xcb_connection_t* c = client_.Connection();
    cover_ = xcb_generate_id(c);
    // The values must stand in the order of the mask bits: back pixel first, then
    // override-redirect.
    const std::uint32_t values[] = {0xC03080 /* a colour the program never draws */, 1};
    // Created but not mapped, so nothing is covered yet. The 100 x 100 is only a start, since
    // Cover sets place and size before it maps the window.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, cover_, client_.Root(), 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_flush(c);
}

Storm::~Storm() {
    xcb_destroy_window(client_.Connection(), cover_);
    // The destroy request is only queued so far; it has to go out before client_ closes the
    // connection.
    client_.Sync();
}

// Draws from the same generator as the acts, so a caller that skips Pause gets other acts from the
// same seed.
std::chrono::milliseconds Storm::Pause() { return std::chrono::milliseconds(Uniform(10, 50)); }

// Both ends are included, and low must not exceed high.
int Storm::Uniform(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

Act Storm::Step() {
    Drain();
    // Counted from the end of the last stop or start, or from construction. By default the first
    // stop is due 2500 ms after that, and the next start 300 ms after the stop has finished.
    const auto since = Clock::now() - managerChanged_;
    Act act{};
    // The manager's turn goes before the weights. It is only looked at here, so it comes with the
    // first step after the time is up, not on the dot.
    if (managerRunning_ && since >= options_.ManagerLife) {
        act = Act::StopManager;
    } else if (!managerRunning_ && since >= options_.ManagerAbsence) {
        act = Act::StartManager;
    } else {
        // Mostly resizes, the rest spread over the other things.
        static constexpr std::array<std::pair<Act, int>, 8> kWeights = {{{Act::Resize, 30},
                                                                         {Act::MoveResize, 20},
                                                                         {Act::Maximise, 6},
                                                                         {Act::Minimise, 10},
                                                                         {Act::Restore, 12},
                                                                         {Act::Cover, 10},
                                                                         {Act::CoverAll, 4},
                                                                         {Act::Uncover, 8}}};
        // The weights add up to 100 now, so they read as per cent; summing them lets the table
        // change freely.
        int total = 0;
        for (const auto& weight : kWeights) {
            total += weight.second;
        }
        int pick = Uniform(0, total - 1);
        // Walks the table, taking off each weight passed. A pick of 55 becomes 25 after Resize and
        // 5 after MoveResize, which is below 6, so Maximise. As pick is below the total, some
        // entry always takes it.
        for (const auto& [candidate, weight] : kWeights) {
            if (pick < weight) {
                act = candidate;
                break;
            }
            pick -= weight;
        }
    }
    Do(act);
    return act;
}

// Carries out one act, then counts it. kCount is no act: it does nothing in the switch, and at()
// throws std::out_of_range for it.
void Storm::Do(Act act) {
    xcb_connection_t* c = client_.Connection();
    switch (act) {
        case Act::Resize:
            Resize(false);
            break;
        case Act::MoveResize:
            Resize(true);
            break;
        case Act::Maximise:
            SetMaximised(true);
            break;
        case Act::Minimise:
            ClientMessageToRoot(wmChangeState_, {kIconicState, 0, 0, 0, 0});
            break;
        case Act::Restore:
            // Half the time as a taskbar would, half as the program would. With no window manager
            // to redirect it, the server carries out the map request itself.
            if (Uniform(0, 1) == 0) {
                ClientMessageToRoot(activeWindow_, {kSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
            } else {
                xcb_map_window(c, target_);  // ICCCM: a map request restores
            }
            break;
        case Act::Cover:
            Cover(false);
            break;
        case Act::CoverAll:
            Cover(true);
            break;
        case Act::Uncover:
            xcb_unmap_window(c, cover_);
            break;
        case Act::StopManager:
            StopManager();
            break;
        case Act::StartManager:
            StartManager();
            break;
        case Act::kCount:
            break;
    }
    // XCB keeps requests in a buffer; without this the act could reach the server only with some
    // later one.
    xcb_flush(c);
    ++tally_.at(static_cast<std::size_t>(act));
}

void Storm::ClientMessageToRoot(xcb_atom_t type, const std::array<std::uint32_t, 5>& data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    // The window the message is about, although it is sent to the root: this is how the window
    // manager knows which one is meant.
    message.window = target_;
    message.type = type;
    std::copy(data.begin(), data.end(), std::begin(message.data.data32));
    xcb_send_event(client_.Connection(), 0, client_.Root(), kToWindowManager,
                   reinterpret_cast<const char*>(&message));
}

void Storm::SetMaximised(bool maximised) {
    // One message may name two states, so both directions change together.
    ClientMessageToRoot(netWmState_, {maximised ? kStateAdd : kStateRemove, maximisedVert_,
                                      maximisedHorz_, kSourcePager, 0});
}

// Openbox keeps a maximised window's size, so the window is un-maximised
// first. The sizes mix the extremes with anything in between; the position
// may put the window partly off the screen.
void Storm::Resize(bool asMessage) {
    SetMaximised(false);
    int width = 0, height = 0;
    // 0, 1 and 2 are the special sizes, one in six each; 3 to 5 fall to the default, so half the
    // sizes are wholly random.
    switch (Uniform(0, 5)) {
        case 0:
            width = height = 1;
            break;
        case 1:
            width = options_.MaxWidth;
            height = options_.MaxHeight;
            break;
        case 2:  // a sliver either way
            // The height follows from the width drawn: a width of 3 gets the full height, 3 x 4000
            // by default, while the full width gets a height of 1 to 5.
            width = Uniform(0, 1) == 0 ? Uniform(1, 5) : options_.MaxWidth;
            height = width == options_.MaxWidth ? Uniform(1, 5) : options_.MaxHeight;
            break;
        default:
            width = Uniform(1, options_.MaxWidth);
            height = Uniform(1, options_.MaxHeight);
            break;
    }
    // On a screen 1280 wide x runs from -320 to 1280, so a small window can land wholly outside
    // it.
    const int x = Uniform(-screenWidth_ / 4, screenWidth_);
    const int y = Uniform(-screenHeight_ / 4, screenHeight_);
    if (asMessage) {
        // A negative position keeps its bits in the cast: -320 travels as 4294966976 and reads as
        // -320 again when taken as signed.
        ClientMessageToRoot(
            moveResize_,
            {kMoveResizeFlags, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
             static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)});
        return;
    }
    // A configure request, as the program itself could make; with a window
    // manager running it decides, without one it is done as asked.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                    static_cast<std::uint32_t>(width),
                                    static_cast<std::uint32_t>(height)};
    xcb_configure_window(client_.Connection(), target_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
}

// Over the whole screen, or over a random part of it.
void Storm::Cover(bool whole) {
    int x = 0, y = 0, width = screenWidth_, height = screenHeight_;
    if (!whole) {
        // The size is drawn first, so that the position can keep the cover on the screen: 1000 of
        // 1280 pixels leaves x from 0 to 280. It is at least 1, as X refuses a window of size
        // zero.
        width = Uniform(1, screenWidth_);
        height = Uniform(1, screenHeight_);
        x = Uniform(0, screenWidth_ - width);
        y = Uniform(0, screenHeight_ - height);
    }
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                    static_cast<std::uint32_t>(width),
                                    static_cast<std::uint32_t>(height), XCB_STACK_MODE_ABOVE};
    xcb_connection_t* c = client_.Connection();
    // Placed and raised before it is mapped, so that it does not show at its old place first.
    // Raising it each time matters because other windows may have come above it since.
    xcb_configure_window(c, cover_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    xcb_map_window(c, cover_);
}

void Storm::StopManager() {
    if (!managerRunning_) {
        return;
    }
    server_.StopWindowManager();
    managerRunning_ = false;
    // Taken after the stop has returned, so the time it took does not shorten the absence.
    managerChanged_ = Clock::now();
}

void Storm::StartManager() {
    if (managerRunning_) {
        return;
    }
    server_.StartWindowManager();
    managerRunning_ = true;
    managerChanged_ = Clock::now();
}

// Nothing is selected on our windows, so what arrives are errors, if any.
void Storm::Drain() {
    // Ends when the queue is empty and the poll gives null; each event is freed before the next is
    // fetched.
    while (const std::unique_ptr<xcb_generic_event_t, FreeDeleter> event{
        xcb_poll_for_event(client_.Connection())}) {
        // XCB delivers the errors of unchecked requests among the events, with type 0.
        if (event->response_type == 0) {
            ++ownErrors_;
        }
    }
}

std::string Storm::Settle() {
    if (!managerRunning_) {
        // Through Do, so this start is in the tally too, and the manager's life counts from here.
        Do(Act::StartManager);
    }
    xcb_connection_t* c = client_.Connection();
    xcb_unmap_window(c, cover_);
    xcb_map_window(c, target_);
    ClientMessageToRoot(activeWindow_, {kSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
    SetMaximised(true);
    // Nothing above has been flushed. After the sync, errors from these requests are there for
    // Drain to count.
    client_.Sync();
    Drain();

    // Maximised, viewable, and the same size a few reads in a row: the
    // window manager has done with it.
    testsupport::Geometry last{0, 0, 0, 0};
    int same = 0;
    const bool settled = testsupport::Eventually(
        [&] {
            const auto state = client_.AtomsProperty(target_, "_NET_WM_STATE");
            const testsupport::Geometry now = client_.WindowGeometry(target_);
            const bool ready = client_.ShownWhole(target_) && Contains(state, maximisedVert_) &&
                               Contains(state, maximisedHorz_);
            const bool unchanged = now.X == last.X && now.Y == last.Y && now.Width == last.Width &&
                                   now.Height == last.Height;
            // Any change, or a read that is not ready, starts the count again. The first read
            // never counts, since no window has the size 0 x 0 of the initial last; so it takes
            // six reads or more.
            same = ready && unchanged ? same + 1 : 0;
            last = now;
            // Spaces the reads; without it five equal ones could fall within an instant, before
            // the window manager has acted.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return same >= 5;
        },
        std::chrono::seconds(10));
    if (settled) {
        return "";
    }
    // Read afresh, while the size is from the last poll, so the message can mix two moments.
    const auto state = client_.AtomsProperty(target_, "_NET_WM_STATE");
    return "the window did not come back: shown whole " +
           std::to_string(static_cast<int>(client_.ShownWhole(target_))) + ", maximised " +
           std::to_string(static_cast<int>(Contains(state, maximisedVert_) &&
                                           Contains(state, maximisedHorz_))) +
           ", size " + std::to_string(last.Width) + "x" + std::to_string(last.Height);
}

std::string Storm::Tally() const {
    std::string text;
    // In the order of Act, with acts that never happened shown as 0.
    for (std::size_t i = 0; i < tally_.size(); ++i) {
        text += (text.empty() ? "" : ", ") + std::string(kNames.at(i)) + " " +
                std::to_string(tally_.at(i));
    }
    return text;
}

void Blow(Storm& storm, testsupport::Process& program, std::chrono::milliseconds during,
          const std::function<void()>& tick) {
    const auto start = std::chrono::steady_clock::now();
    auto nextTick = start + std::chrono::seconds(1);
    // Checked only between steps, so the last step and its pause may run past the end. A time of
    // zero or less takes no step.
    while (std::chrono::steady_clock::now() - start < during && program.Running()) {
        storm.Step();
        std::this_thread::sleep_for(storm.Pause());
        if (std::chrono::steady_clock::now() >= nextTick) {
            tick();
            // Moves on from the planned time, not from now, so ticks do not drift. After a step
            // that took three seconds the missed ones follow, one per step.
            nextTick += std::chrono::seconds(1);
        }
    }
}

}  // namespace reliability
