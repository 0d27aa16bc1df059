#include "tests/reliability/watch.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <poll.h>
#include <sstream>

#include "tests/support/x_server.h"

namespace reliability {
namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

std::optional<long> ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            long kib = 0;
            if (fields >> kib) {
                return kib;
            }
        }
    }
    return std::nullopt;
}

int CaptionChanges(const std::string& display, xcb_window_t window,
                   std::chrono::milliseconds during) {
    const testsupport::XClient client(display);
    xcb_connection_t* c = client.Connection();
    const xcb_atom_t caption = client.Atom("_NET_WM_NAME");
    const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, mask);
    client.Sync();  // from here on every change is reported
    int changes = 0;
    const auto end = std::chrono::steady_clock::now() + during;
    for (auto now = std::chrono::steady_clock::now(); now < end;
         now = std::chrono::steady_clock::now()) {
        while (
            const std::unique_ptr<xcb_generic_event_t, FreeDeleter> event{xcb_poll_for_event(c)}) {
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                const auto* notify =
                    reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                changes += notify->window == window && notify->atom == caption ? 1 : 0;
            }
        }
        if (xcb_connection_has_error(c)) {
            break;
        }
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        poll(&p, 1, static_cast<int>(left.count()) + 1);
    }
    return changes;
}

int XErrorLines(const std::string& output) {
    std::istringstream lines(output);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        count += line.find("X error") != std::string::npos ? 1 : 0;
    }
    return count;
}

}  // namespace reliability
