// Keeping libwayland's messages while a connection lives.
#include "platform/wayland/protocol/library_log.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <wayland-client.h>

namespace platform::wayland {
namespace {

// libwayland calls its handler without a pointer of ours, so what it says
// and how many want it kept live here.
std::string g_last;
int g_keepers = 0;

// The format is libwayland's, as printf's.
__attribute__((format(printf, 1, 0))) void Keep(const char* format, va_list args) {
    std::array<char, 512> text{};
    static_cast<void>(std::vsnprintf(text.data(), text.size(), format, args));
    std::string_view line(text.data());
    if (line.starts_with("error: ")) {
        line.remove_prefix(7);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '.')) {
        line.remove_suffix(1);
    }
    g_last = line;
}

// What libwayland does by default; it has no call to get its own handler back.
__attribute__((format(printf, 1, 0))) void Write(const char* format, va_list args) {
    static_cast<void>(std::vfprintf(stderr, format, args));
}

}  // namespace

LibraryLog::LibraryLog() {
    if (g_keepers++ == 0) {
        wl_log_set_handler_client(Keep);
    }
}

LibraryLog::~LibraryLog() {
    if (--g_keepers == 0) {
        wl_log_set_handler_client(Write);
    }
}

const std::string& LibraryLog::Last() { return g_last; }

void LibraryLog::Forget() { g_last.clear(); }

}  // namespace platform::wayland
