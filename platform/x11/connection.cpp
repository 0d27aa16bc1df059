// Connecting to the display, finding the screen, the atoms, checked
// requests and the lost connection.
#include "platform/x11/connection.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/process.h"
#include "platform/window_system.h"

namespace platform::x11 {
namespace {

// How long a connecting thread left at the deadline is given to end once
// its socket is shut down (it ends in microseconds), and how often the
// socket is looked for meanwhile.
constexpr std::chrono::seconds kEndingWithin{1};
constexpr std::chrono::milliseconds kEndingEvery{10};

// Takes the code from xcb_connection_has_error. The default also covers XCB_CONN_ERROR, the
// general failure of the stream.
const char* ConnectionProblem(int error) {
    switch (error) {
        case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
            return "an extension is not supported";
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
            return "out of memory";
        case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
            return "request too long";
        case XCB_CONN_CLOSED_PARSE_ERR:
            return "the display name is not valid";
        case XCB_CONN_CLOSED_INVALID_SCREEN:
            return "no such screen";
        default:
            return "the connection was refused or broke";
    }
}

struct Connected {
    xcb_connection_t* Connection = nullptr;
    int Screen = 0;
};

// The descriptors open now. The listing's own is left out: it is closed
// by the time this returns.
std::set<int> OpenDescriptors() {
    std::set<int> open;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        open.insert(static_cast<int>(std::strtol(entry.path().filename().c_str(), nullptr, 10)));
    }
    std::erase_if(open, [](int fd) { return fcntl(fd, F_GETFD) < 0; });
    return open;
}

// Shuts down every socket opened since: the connecting thread's, as no
// other thread opens any meanwhile.
void ShutDownSocketsSince(const std::set<int>& before) {
    for (const int fd : OpenDescriptors()) {
        struct stat status {};
        if (!before.contains(fd) && fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode)) {
            shutdown(fd, SHUT_RDWR);
        }
    }
}

// After the deadline, the thread is ended: its socket shut down, the call
// fails at once and returns, and the thread is joined, with the half-made
// connection closed. A socket still connecting to a full backlog, or a
// thread still reading the authority file, does not heed that; such a
// thread is kept until the process ends (KeepUntilExit), which it then
// does without running the exit handlers that would free what the thread
// may be using (Ending).
void EndConnecting(std::thread& connecting, std::future<Connected>& answer,
                   const std::set<int>& before) {
    const auto end = std::chrono::steady_clock::now() + kEndingWithin;
    while (std::chrono::steady_clock::now() < end) {
        // Again and again: a socket not yet connected cannot be shut down.
        ShutDownSocketsSince(before);
        if (answer.wait_for(kEndingEvery) == std::future_status::ready) {
            connecting.join();
            xcb_disconnect(answer.get().Connection);
            return;
        }
    }
    KeepUntilExit(std::move(connecting));
}

// xcb_connect returns only once the server has answered the connection's
// setup, and waits for ever on one that never does (stopped, stuck, or
// something else listening on the display's socket); it offers no deadline,
// and the connection it makes cannot be handed over half made. So it runs
// on a thread of its own while the caller waits for it, a while at most,
// and is joined when it returns in time, or ended (EndConnecting). Its
// socket is libxcb's own, opened inside the call: opening it here instead,
// to shut it down at the deadline, would mean reading the authority file
// and choosing the socket as libxcb and libXau do. Where no thread can be
// had (a process limit) the call is made here, without the deadline.
std::optional<Connected> ConnectWithin(const std::string& display, std::chrono::seconds limit) {
    std::promise<Connected> promise;
    std::future<Connected> answer = promise.get_future();
    const std::set<int> before = OpenDescriptors();
    std::thread connecting;
    try {
        connecting = std::thread([display, promise = std::move(promise)]() mutable {
            Connected made;
            made.Connection = xcb_connect(display.c_str(), &made.Screen);
            promise.set_value(made);
        });
    } catch (const std::system_error&) {
        Connected made;
        made.Connection = xcb_connect(display.c_str(), &made.Screen);
        return made;
    }
    if (answer.wait_for(limit) != std::future_status::ready) {
        EndConnecting(connecting, answer, before);
        return std::nullopt;
    }
    connecting.join();
    return answer.get();
}

// When the server refuses a client, libxcb writes the server's reason
// straight to standard error; it is caught here instead, so that the
// program can say what happened in its own single line.
std::optional<Connected> ConnectQuietly(const std::string& display, std::string& refusal) {
    std::array<int, 2> ends{-1, -1};
    const FileDescriptor saved(dup(STDERR_FILENO));
    if (!saved.Valid() || pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        return ConnectWithin(display, kFirstAnswerWithin);
    }
    const FileDescriptor caught(ends[0]);
    FileDescriptor catcher(ends[1]);
    dup2(catcher.Get(), STDERR_FILENO);
    catcher.Close();
    const std::optional<Connected> connected = ConnectWithin(display, kFirstAnswerWithin);
    dup2(saved.Get(), STDERR_FILENO);

    std::array<char, 512> text{};
    const ssize_t length = read(caught.Get(), text.data(), text.size());
    for (ssize_t i = 0; i < length; ++i) {
        const char c = text[static_cast<std::size_t>(i)];
        if (c == '\n' || c == '\r') {
            if (!refusal.empty() && refusal.back() != ' ') {
                refusal += ' ';
            }
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            refusal += c;
        }
    }
    while (!refusal.empty() && refusal.back() == ' ') {
        refusal.pop_back();
    }
    return connected;
}

}  // namespace

Connection::Connection(std::string display) : display_(std::move(display)) {
    std::string refusal;
    const std::optional<Connected> connected = ConnectQuietly(display_, refusal);
    if (!connected) {
        throw Error("cannot open display " + display_ + ": no answer within " +
                    std::to_string(kFirstAnswerWithin.count()) + " seconds");
    }
    connection_.reset(connected->Connection);
    const int screen = connected->Screen;
    if (const int error = xcb_connection_has_error(Get())) {
        throw Error("cannot open display " + display_ + ": " +
                    (refusal.empty() ? ConnectionProblem(error)
                                     : "the server refused the connection (" + refusal + ")"));
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(Get()));
    for (int i = 0; i < screen && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        throw Error("no screen " + std::to_string(screen) + " on display " + display_);
    }
    screen_ = screens.data;
    colours_.emplace(Get(), *screen_);
    InternAtoms();
}

// All requests first, then all replies: one round trip, not one an atom.
void Connection::InternAtoms() {
    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
    for (std::size_t i = 0; i < kAtomCount; ++i) {
        // The 0 asks the server to create the atom if it does not exist yet.
        cookies[i] = xcb_intern_atom(Get(), 0, static_cast<std::uint16_t>(kAtomNames[i].size()),
                                     kAtomNames[i].data());
    }
    std::optional<std::string_view> missing;
    for (std::size_t i = 0; i < kAtomCount; ++i) {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(Get(), cookies[i], nullptr));
        if (!reply) {
            // Keeps the first name that failed, and the loop goes on so that every reply is
            // collected.
            missing = missing.value_or(kAtomNames[i]);
            continue;
        }
        atoms_[i] = reply->atom;
    }
    if (missing) {
        // A lost connection also leaves replies null, so it is ruled out before an atom is blamed.
        ThrowIfLost();
        throw Error("could not get atom " + std::string(*missing));
    }
}

// Only the pointer what is kept until the check, so the text must live that long; a string literal
// does. A fifth request first verifies the four waiting, so this call can throw for an earlier
// one.
void Connection::Expect(xcb_void_cookie_t cookie, const char* what) {
    if (expectedCount_ == kMaxExpected) {
        VerifyExpected();
    }
    expected_[expectedCount_++] = {cookie, what};
}

void Connection::VerifyExpected() {
    std::optional<std::string> failure;
    for (std::size_t i = 0; i < expectedCount_; ++i) {
        const auto& [cookie, what] = expected_[i];
        if (const ErrorReply error = Check(cookie)) {
            failure = failure.value_or(std::string(what) + " (X error " +
                                       std::to_string(error->error_code) + ")");
        }
    }
    // Emptied before anything can throw, so that a later call does not check the same cookies
    // again.
    expectedCount_ = 0;
    ThrowIfLost();
    if (failure) {
        throw Error(*failure);
    }
}

// A null result alone does not prove success, since a broken connection gives null too; callers
// follow it with ThrowIfLost.
ErrorReply Connection::Check(xcb_void_cookie_t cookie) const {
    return ErrorReply(xcb_request_check(Get(), cookie));
}

void Connection::Lost() const {
    throw Error("lost the connection to display " + (display_.empty() ? "(unset)" : display_) +
                ": " + ConnectionProblem(xcb_connection_has_error(Get())));
}

}  // namespace platform::x11
