// Reading a watched program's resident memory, its caption's rate and its
// X error lines.
#include "tests/reliability/watch.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <poll.h>
#include <sstream>
#include <vector>

#include "tests/support/x_server.h"

namespace reliability {
namespace {

// Measures a running program from outside, through /proc, its window caption and its output text.
// WatchCaption selects property changes on the window, reads the caption once, then again after
// each change until the time is up; ShownRate turns each text into a number, and the median of
// these is the result. ResidentKiB and XErrorLines stand alone and keep no state.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// The rate in a caption "fps:99.5", with either decimal separator; nothing
// for a caption without one.
std::optional<double> ShownRate(std::string caption) {
    const std::size_t colon = caption.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    // strtod in the C locale knows only the point: "99,5" would be read as 99.
    std::replace(caption.begin(), caption.end(), ',', '.');
    char* end = nullptr;
    const double rate = std::strtod(caption.c_str() + colon + 1, &end);
    // If no number follows the colon, end has not moved, and a missing rate is not taken for 0.
    return end != caption.c_str() + colon + 1 ? std::optional(rate) : std::nullopt;
}

}  // namespace

std::optional<long> ResidentKiB(pid_t pid) {
    // For a process that is gone the file does not open, the loop reads nothing and the result is
    // empty.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // Skips the six characters of the label; the extraction passes over the blanks and
            // stops before the unit.
            std::istringstream fields(line.substr(6));
            long kib = 0;
            if (fields >> kib) {
                return kib;
            }
        }
    }
    return std::nullopt;
}

CaptionWatch WatchCaption(const std::string& display, xcb_window_t window,
                          std::chrono::milliseconds during) {
    const testsupport::XClient client(display);
    xcb_connection_t* c = client.Connection();
    const xcb_atom_t caption = client.Atom("_NET_WM_NAME");
    const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    // The event mask belongs to this connection alone, so what other clients have selected on the
    // window stays as it is.
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, mask);
    client.Sync();  // from here on every change is reported
    CaptionWatch watch;
    std::vector<double> rates;
    const auto look = [&] {
        if (const auto rate = ShownRate(client.StringProperty(window, "_NET_WM_NAME"))) {
            rates.push_back(*rate);
        }
    };
    // After selecting, so that no change slips in between. It also gives a steady caption a rate,
    // with Changes at 0.
    look();
    const auto end = std::chrono::steady_clock::now() + during;
    for (auto now = std::chrono::steady_clock::now(); now < end;
         now = std::chrono::steady_clock::now()) {
        // Empties XCB's own queue before waiting: events already read from the socket would not
        // wake the poll below.
        while (
            const std::unique_ptr<xcb_generic_event_t, FreeDeleter> event{xcb_poll_for_event(c)}) {
            // The top bit only marks events sent by another client, so it is masked off.
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                const auto* notify =
                    reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                if (notify->window == window && notify->atom == caption) {
                    ++watch.Changes;
                    look();
                }
            }
        }
        // On a broken connection poll would return at once, and the loop would spin until the end.
        if (xcb_connection_has_error(c)) {
            break;
        }
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        // The milliseconds are cut off, so one is added: with 0.4 ms left it waits 1 ms instead of
        // spinning with 0.
        poll(&p, 1, static_cast<int>(left.count()) + 1);
    }
    if (!rates.empty()) {
        // Only the middle element needs its place, not a full sort. An even count takes the upper
        // of the two: of 60, 98, 100 and 101 it is 100.
        std::nth_element(rates.begin(),
                         rates.begin() + static_cast<std::ptrdiff_t>(rates.size() / 2),
                         rates.end());
        watch.MedianRate = rates[rates.size() / 2];
    }
    return watch;
}

int XErrorLines(const std::string& output) {
    std::istringstream lines(output);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        // Counts lines, not matches: a line with the text twice adds one.
        count += line.find("X error") != std::string::npos ? 1 : 0;
    }
    return count;
}

}  // namespace reliability
