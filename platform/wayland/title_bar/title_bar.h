// The program's own title bar, where the compositor draws none: a
// sub-surface above the top of the window's surface, with shared-memory
// buffers of its own that the title-bar painter draws into. A caption's
// change repaints the text's box only, into a buffer the compositor has
// released, and damages only that box; the bar's buffers are made as Paint
// needs them, none for a frame in which nothing changed.
//
// The sub-surface is synchronised with the window's: what the bar commits
// shows with the window surface's next commit, in the same frame.
#pragma once

#include <string>
#include <string_view>
#include <wayland-client.h>

#include "platform/clock.h"
#include "platform/geometry.h"
#include "platform/wayland/buffers/buffered_surface.h"
#include "platform/wayland/buffers/shm_pool.h"
#include "platform/wayland/images/device_scale.h"
#include "platform/wayland/protocol/connection.h"
#include "platform/wayland/protocol/proxy.h"
#include "platform/wayland/title_bar/decoration_layout.h"
#include "platform/wayland/title_bar/font_library.h"
#include "platform/wayland/title_bar/title_bar_painter.h"

namespace platform::wayland {

class TitleBar {
  public:
    // Above the parent surface, the window's; shown from the first
    // Paint after a Place with a bar. Without a font the bar goes without
    // its caption (MissingFont says why). Its buffers age by the clock.
    TitleBar(const Connection& connection, wl_surface* parent, Clock& clock);
    TitleBar(const TitleBar&) = delete;
    TitleBar& operator=(const TitleBar&) = delete;
    ~TitleBar() = default;

    wl_surface* Surface() const { return surface_.get(); }
    // The bar of the layout, shown at its logical size at the scale; a
    // layout without a bar hides it.
    void Place(const DecorationLayout& layout, DeviceScale scale);
    // Take effect with the next Paint; the same again changes nothing.
    void SetCaption(std::string_view text) { painter_.SetCaption(text); }
    void SetLook(const BarLook& look) { painter_.SetLook(look); }
    const std::string& MissingFont() const { return painter_.MissingFont(); }
    // Paints what changed into a buffer the compositor does not hold and
    // commits the bar; false when there was nothing to commit. When the
    // compositor holds every buffer, the change waits for the next Paint.
    bool Paint();

  private:
    // Released in the reverse order: the viewport, the buffers and the
    // sub-surface before their surface.
    const Connection& connection_;
    Owned<wl_surface> surface_;
    Owned<wl_subsurface> subsurface_;
    BufferPool buffers_;
    BufferedSurface buffered_;
    FontLibrary fonts_;
    TitleBarPainter painter_;
    DeviceScale scale_;       // as of the last Place with a bar
    Size logical_;            // the bar's size, likewise
    bool shown_ = false;      // as of the last Place
    bool committed_ = false;  // the bar's surface shows what Place said
};

}  // namespace platform::wayland
