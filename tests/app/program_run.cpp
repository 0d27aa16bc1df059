// Running the built program on a private X server, waiting for what its
// window shows, and reading its output and captions.
#include "tests/app/program_run.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace apptest {
ProgramRun::ProgramRun(const testsupport::XServer& server, const Environment& env)
    : process_({testsupport::ProgramPath()},
               [&] {
                   Environment all = env;
                   all.emplace("DISPLAY", server.Display());      // unless env sets it
                   all.emplace("WAYLAND_DISPLAY", std::nullopt);  // X, not a compositor
                   return all;
               }()),
      client_(server.Display()) {}

xcb_window_t ProgramRun::Window() {
    if (window_ == XCB_NONE) {
        window_ = client_.FindWindow("gravity", kStartDeadline).value_or(XCB_NONE);
    }
    return window_;
}

std::optional<std::string> ProgramRun::WaitForCaption(const std::regex& pattern,
                                                      std::chrono::milliseconds deadline) {
    std::string caption;
    const bool matched = testsupport::Eventually(
        [&] {
            caption = Caption();
            return std::regex_match(caption, pattern);
        },
        deadline);
    return matched ? std::optional(caption) : std::nullopt;
}

bool ProgramRun::CaptionChanges(int count, std::chrono::milliseconds deadline) {
    std::string last = Caption();
    int changes = 0;
    return testsupport::Eventually(
        [&] {
            const std::string now = Caption();
            if (now != last) {
                ++changes;
                last = now;
            }
            return changes >= count;
        },
        deadline);
}

bool ProgramRun::Shown(std::chrono::milliseconds deadline) {
    const xcb_window_t window = Window();
    if (window == XCB_NONE ||
        !testsupport::Eventually([&] { return client_.ShownWhole(window); }, deadline)) {
        return false;
    }
    // The exposure was on its way to the program before the answer that the
    // window is on the screen; the frame that set the first new caption may have
    // started before the program read it, the next one cannot have.
    return CaptionChanges(2);
}

bool OneLine(const std::string& output) {
    return !output.empty() && output.back() == '\n' &&
           std::count(output.begin(), output.end(), '\n') == 1;
}

bool NamesDisplay(const std::string& text, const std::string& display) {
    for (std::size_t at = text.find(display); at != std::string::npos;
         at = text.find(display, at + 1)) {
        const std::size_t after = at + display.size();
        if (after == text.size() || !std::isdigit(static_cast<unsigned char>(text[after]))) {
            return true;
        }
    }
    return false;
}

double CaptionRate(const std::string& caption) {
    std::string number = caption.substr(caption.find(':') + 1);
    std::replace(number.begin(), number.end(), ',', '.');
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace apptest
