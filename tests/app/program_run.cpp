// Running the built program on a private X server, waiting for what its
// window shows, and reading its output and captions.
#include "tests/app/program_run.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <unistd.h>

namespace apptest {
// Starts the built program, through a shell if need be, and observes it from outside. ProgramRun
// owns the process and a separate X client on the server's display; its waits poll the caption,
// which first needs the window, so Shown builds on both Window and CaptionChanges. The free
// functions judge what was collected: output text, open descriptors and the rates in captions.
std::vector<std::string> ProgramCommand(const std::string& before, const std::string& after) {
    if (before.empty() && after.empty()) {
        return {testsupport::ProgramPath()};
    }
    // The argument after the script becomes $0, so the path arrives as one word whatever
    // characters it holds, while before and after are read as shell text. exec replaces the shell,
    // so the process id is not left with a waiting shell.
    return {"sh", "-c", "exec " + before + " \"$0\" " + after, testsupport::ProgramPath()};
}

std::string Closing(const std::string& descriptors) {
    std::string redirections;
    for (const char fd : descriptors) {
        // Input is closed with "<", the others with ">": "02" gives " <&- 2>&-".
        redirections += fd == '0' ? " <&-" : std::string(" ") + fd + ">&-";
    }
    return redirections;
}

std::string OpenOn(pid_t pid, int fd) {
    std::array<char, 256> target{};
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    // readlink writes no closing zero, so the text is built from the returned length; a failure
    // gives -1 and ends as the empty string.
    const ssize_t length = readlink(link.c_str(), target.data(), target.size() - 1);
    return length > 0 ? std::string(target.data(), static_cast<std::size_t>(length)) : "";
}

ProgramRun::ProgramRun(const testsupport::XServer& server, const Environment& env,
                       const std::vector<std::string>& command)
    : process_(command,
               [&] {
                   Environment all = env;
                   all.emplace("DISPLAY", server.Display());      // unless env sets it
                   all.emplace("WAYLAND_DISPLAY", std::nullopt);  // X, not a compositor
                   return all;
               }()),
      client_(server.Display()) {}

xcb_window_t ProgramRun::Window() {
    // Only a window that was found is kept; after a failure the next call waits the full start
    // deadline again.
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
            // Kept outside the lambda so that the very caption that matched is returned; reading
            // it again could give a newer one.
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
            // Compares successive polls, so several changes between two polls count as one: count
            // is the least number that happened.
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
        // ":1" in ":10 :1" is first found before a 0 and passed over, then found at the end and
        // accepted.
        if (after == text.size() || !std::isdigit(static_cast<unsigned char>(text[after]))) {
            return true;
        }
    }
    return false;
}

bool AnyFrameRate(const std::vector<std::string>& captions) {
    return std::any_of(captions.begin(), captions.end(), [](const std::string& caption) {
        return std::regex_match(caption, FrameRateCaption());
    });
}

double MedianRate(const std::vector<std::string>& captions, std::size_t from) {
    std::vector<double> rates;
    for (std::size_t i = from; i < captions.size(); ++i) {
        rates.push_back(CaptionRate(captions[i]));
    }
    if (rates.empty()) {
        return std::nan("");
    }
    // For an even number this is the upper of the two middle rates: of 59, 60, 61 and 62 it is 61.
    const auto middle = rates.begin() + static_cast<std::ptrdiff_t>(rates.size() / 2);
    std::nth_element(rates.begin(), middle, rates.end());
    return *middle;
}

double CaptionRate(const std::string& caption) {
    // "fps:59,9" becomes "59.9" and then 59.9. Without a colon, npos + 1 wraps to 0 and the whole
    // caption is read.
    std::string number = caption.substr(caption.find(':') + 1);
    std::replace(number.begin(), number.end(), ',', '.');
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace apptest
