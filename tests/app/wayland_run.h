// The program on a private weston, for the end-to-end tests: started and
// waited for, its title bar as the program paints it, and its traffic with
// the compositor as weston's protocol log shows it.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/wayland/title_bar/title_bar_painter.h"
#include "tests/support/image.h"
#include "tests/support/process.h"
#include "tests/support/weston.h"
#include "tests/support/x_server.h"

namespace apptest {

// Starts the program on the compositor (env changes its environment
// further) and returns once its frames run: the title shows a rate.
void StartOn(const testsupport::Weston& weston, const testsupport::ProtocolLog& log,
             std::optional<testsupport::Process>& program,
             const std::map<std::string, std::optional<std::string>>& env = {});

// Moves the X server's pointer to (x, y) on its root window by XTest, and
// returns once the server has taken the request in.
void MovePointer(const testsupport::XClient& client, int x, int y);

// Of the newest titles (a few seconds' worth: what the compositor may not
// have shown yet), the newest that the screenshot shows on the bar the program paints
// for a window geometry's width (logical pixels) at (left, top), at a
// whole scale and in the look; none if it shows none of them.
std::optional<std::string> CaptionOnBar(const testsupport::Image& shot, int left, int top,
                                        int width, int scale,
                                        const std::vector<std::string>& titles,
                                        const platform::wayland::BarLook& look);

// What the program asked of its surfaces and heard back, from the log's
// line from on: the program is the client with an xdg_surface, its window
// surface the one in that role (committed for every frame of the content's,
// and asked for the frames) and its bar the one shown with buffers a bar
// high.
struct Traffic {
    int ContentCommits = 0;  // of the window surface, which show the content's
    int FramesAsked = 0;     // wl_surface.frame on the window surface
    int FramesAnswered = 0;  // wl_callback.done of those
    int Pools = 0;           // wl_shm.create_pool
    int Titles = 0;          // xdg_toplevel.set_title
    std::vector<platform::Rect> BarDamage;
    int PointerEnters = 0;        // wl_pointer.enter, on any of its surfaces
    int EntersWithoutCursor = 0;  // of those, how many wl_pointer.set_cursor did not follow
    int CursorImages = 0;         // the buffers the pointer's surfaces showed
    int CursorsResized = 0;       // wp_viewport.set_destination to a size on those surfaces
};
Traffic ProgramTraffic(const std::vector<std::string>& lines, std::size_t from = 0);
// When the compositor logged each xdg_toplevel.set_title from the line from
// on, in seconds since its midnight.
std::vector<double> TitleTimes(const std::vector<std::string>& lines, std::size_t from = 0);

}  // namespace apptest
