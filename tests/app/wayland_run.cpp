// Starting the program on weston, painting its bar for comparison and
// reading its traffic from the protocol log.
#include "tests/app/wayland_run.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <regex>
#include <set>

#include <gtest/gtest.h>
#include <xcb/xtest.h>

#include "platform/wayland/images/device_scale.h"
#include "platform/wayland/images/pixel_span.h"
#include "platform/wayland/title_bar/decoration_layout.h"
#include "platform/wayland/title_bar/decoration_settings.h"
#include "platform/wayland/title_bar/font_library.h"
#include "tests/app/program_run.h"
#include "tests/support/wayland/pixel_image.h"
#include "tests/support/x_server.h"

namespace apptest {

void StartOn(const testsupport::Weston& weston, const testsupport::ProtocolLog& log,
             std::optional<testsupport::Process>& program,
             const std::map<std::string, std::optional<std::string>>& env) {
    auto environment = weston.ClientEnvironment();
    for (const auto& [name, value] : env) {
        environment[name] = value;
    }
    program.emplace(std::vector<std::string>{testsupport::ProgramPath()}, environment);
    ASSERT_TRUE(testsupport::Eventually([&] { return AnyFrameRate(log.Titles()); }, kStartDeadline))
        << program->Output();
}

void MovePointer(const testsupport::XClient& client, int x, int y) {
    xcb_test_fake_input(client.Connection(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, client.Root(),
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    client.Sync();
}

std::optional<std::string> CaptionOnBar(const testsupport::Image& shot, int left, int top,
                                        int width, int scale,
                                        const std::vector<std::string>& titles,
                                        const platform::wayland::BarLook& look) {
    // Four seconds of titles: on a loaded machine the compositor may show a
    // frame late, and the log be read a good while after the screenshot.
    constexpr std::size_t kNewest = 400;
    using platform::wayland::WindowState;
    const platform::wayland::FontLibrary fonts;
    platform::wayland::TitleBarPainter painter(fonts);
    painter.SetLayout(platform::wayland::LayOutWindow(
                          {width, 2 * platform::wayland::decoration::kBarHeight},
                          look.Maximised ? WindowState::Maximised : WindowState::Restored),
                      scale * platform::wayland::kScaleUnit);
    painter.SetLook(look);
    testsupport::wayland::PixelImage painted;
    const platform::Rect bounds = painter.Bounds();
    painted.Resize(bounds.Size(), 0);
    if (left < 0 || top < 0 || left + bounds.W > shot.Width || top + bounds.H > shot.Height) {
        return std::nullopt;
    }
    const platform::wayland::PixelSpan& span = painted.Span();
    // Whether the screenshot shows the rectangle of the bar as painted.
    const auto shows = [&](const platform::Rect& r) {
        for (int y = r.Y; y < r.Bottom(); ++y) {
            for (int x = r.X; x < r.Right(); ++x) {
                if (platform::wayland::Encode(shot.At(left + x, top + y)) != span.Row(y)[x]) {
                    return false;
                }
            }
        }
        return true;
    };
    const std::size_t oldest = titles.size() - std::min(titles.size(), kNewest);
    for (std::size_t i = titles.size(); i-- > oldest;) {
        // Each caption painted over the last, as the program paints them;
        // what changed is compared first, where the captions differ.
        painter.SetCaption(titles[i]);
        const platform::Rect changed =
            i + 1 == titles.size() ? painter.PaintAll(span) : painter.PaintChanges(span);
        if (shows(changed) && shows(bounds)) {
            return titles[i];
        }
    }
    return std::nullopt;
}

namespace {

// The client's address and what follows it, for a line of that client.
std::optional<std::pair<std::string, std::string>> Split(const std::string& line) {
    const std::size_t at = line.find("] client ");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t from = at + 9;
    const std::size_t space = line.find(' ', from);
    if (space == std::string::npos) {
        return std::nullopt;
    }
    return std::pair(line.substr(from, space - from), line.substr(space + 1));
}

}  // namespace

Traffic ProgramTraffic(const std::vector<std::string>& lines, std::size_t from) {
    // Requests and events as the log writes them, after "client 0x... ".
    static const std::regex kRole(
        R"(rq xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@\d+, (wl_surface@\d+)\))");
    static const std::regex kBuffer(
        R"(rq wl_shm_pool@\d+\.create_buffer\(new id (wl_buffer@\d+), \d+, \d+, (\d+),)");
    static const std::regex kAttach(R"(rq (wl_surface@\d+)\.attach\((wl_buffer@\d+))");
    static const std::regex kDamage(
        R"(rq (wl_surface@\d+)\.damage_buffer\((-?\d+), (-?\d+), (\d+), (\d+)\))");
    static const std::regex kCommit(R"(rq (wl_surface@\d+)\.commit\(\))");
    static const std::regex kFrame(R"(rq (wl_surface@\d+)\.frame\(new id (wl_callback@\d+)\))");
    static const std::regex kDone(R"(ev (wl_callback@\d+)\.done\()");
    static const std::regex kEnter(R"(ev wl_pointer@\d+\.enter\((\d+),)");
    static const std::regex kCursor(R"(rq wl_pointer@\d+\.set_cursor\((\d+), (wl_surface@\d+),)");
    static const std::regex kViewport(
        R"(rq wp_viewporter@\d+\.get_viewport\(new id (wp_viewport@\d+), (wl_surface@\d+)\))");
    static const std::regex kDestination(R"(rq (wp_viewport@\d+)\.set_destination\((-?\d+),)");
    Traffic traffic;
    std::string client, window, bar;
    std::set<std::string> cursors;  // the surfaces the pointers show
    std::smatch m;
    for (const std::string& line : lines) {
        const auto split = Split(line);
        if (!split) {
            continue;
        }
        if (client.empty() && std::regex_search(split->second, m, kRole)) {
            client = split->first;
            window = m[1];
        } else if (split->first == client && std::regex_search(split->second, m, kCursor)) {
            cursors.insert(m[2]);
        }
    }
    std::map<std::string, int> heights;  // of the buffers, by their ids as of now
    std::set<std::string> waiting;       // frame callbacks of the window surface
    std::set<std::string> entered;       // serials of enters that wait for their cursor
    std::set<std::string> images;
    std::set<std::string> cursorViewports;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto split = Split(lines[i]);
        if (!split || split->first != client) {
            continue;
        }
        const std::string& what = split->second;
        const bool counted = i >= from;
        if (std::regex_search(what, m, kEnter)) {
            traffic.PointerEnters += counted ? 1 : 0;
            if (counted) {
                entered.insert(m[1]);
            }
        } else if (std::regex_search(what, m, kCursor)) {
            entered.erase(m[1]);
        } else if (std::regex_search(what, m, kBuffer)) {
            heights[m[1]] = std::stoi(m[2]);
        } else if (std::regex_search(what, m, kAttach)) {
            if (counted && cursors.contains(m[1])) {
                images.insert(m[2]);
            }
            if (bar.empty() && m[1] != window &&
                heights[m[2]] == platform::wayland::decoration::kBarHeight) {
                bar = m[1];
            }
        } else if (std::regex_search(what, m, kDamage)) {
            if (counted && m[1] == bar) {
                traffic.BarDamage.push_back(
                    {std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])});
            }
        } else if (std::regex_search(what, m, kViewport)) {
            if (cursors.contains(m[2])) {
                cursorViewports.insert(m[1]);
            }
        } else if (std::regex_search(what, m, kDestination)) {
            traffic.CursorsResized +=
                counted && cursorViewports.contains(m[1]) && m[2] != "-1" ? 1 : 0;
        } else if (std::regex_search(what, m, kCommit)) {
            traffic.ContentCommits += counted && m[1] == window ? 1 : 0;
        } else if (std::regex_search(what, m, kFrame)) {
            if (m[1] == window) {
                waiting.insert(m[2]);
                traffic.FramesAsked += counted ? 1 : 0;
            }
        } else if (std::regex_search(what, m, kDone)) {
            if (waiting.erase(m[1]) > 0) {
                traffic.FramesAnswered += counted ? 1 : 0;
            }
        } else if (counted && what.find("rq wl_shm@") != std::string::npos &&
                   what.find(".create_pool(") != std::string::npos) {
            ++traffic.Pools;
        } else if (counted && what.find(".set_title(") != std::string::npos) {
            ++traffic.Titles;
        }
    }
    traffic.EntersWithoutCursor = static_cast<int>(entered.size());
    traffic.CursorImages = static_cast<int>(images.size());
    return traffic;
}

// The log's lines start "[YYYY-MM-DD HH:MM:SS.mmm]", or without the date.
std::vector<double> TitleTimes(const std::vector<std::string>& lines, std::size_t from) {
    static const std::regex kStamp(R"(^\[(?:\d+-\d+-\d+ )?(\d+):(\d+):(\d+(?:\.\d+)?)\])");
    std::vector<double> times;
    std::smatch m;
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].find(".set_title(") != std::string::npos &&
            lines[i].find("rq xdg_toplevel@") != std::string::npos &&
            std::regex_search(lines[i], m, kStamp)) {
            times.push_back(std::stod(m[1]) * 3600 + std::stod(m[2]) * 60 + std::stod(m[3]));
        }
    }
    return times;
}

}  // namespace apptest
