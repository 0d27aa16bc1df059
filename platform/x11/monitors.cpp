// The CRTCs of the screen and their modes' refresh periods.
#include "platform/x11/monitors.h"

#include <xcb/randr.h>

#include "platform/x11/handles.h"

namespace platform::x11 {
namespace {

// 1.2 brought CRTCs and their modes.
constexpr std::uint32_t kMajor = 1, kMinor = 2;

// A mode's refresh rate: its dot clock over the pixels of a whole frame,
// blanking included; zero for a mode that gives no timings.
double RefreshRate(const xcb_randr_mode_info_t& mode) {
    double lines = mode.vtotal;
    if ((mode.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN) != 0) {
        lines *= 2;
    }
    if ((mode.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE) != 0) {
        lines /= 2;
    }
    if (mode.htotal == 0 || lines == 0) {
        return 0;
    }
    return mode.dot_clock / (mode.htotal * lines);
}

}  // namespace

std::chrono::nanoseconds RefreshPeriodOf(double hertz) {
    // Written so that NaN fails it too.
    if (!(hertz >= kSlowestRefreshHz && hertz <= kFastestRefreshHz)) {
        return kDefaultRefresh;
    }
    return std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 / hertz));
}

std::chrono::nanoseconds PeriodAt(const std::vector<Crtc>& crtcs, int x, int y) {
    if (crtcs.empty()) {
        return kDefaultRefresh;
    }
    for (const Crtc& crtc : crtcs) {
        if (crtc.Bounds.Contains({x, y, 1, 1})) {
            return crtc.Period;
        }
    }
    return crtcs.front().Period;
}

Monitors::Monitors(const Connection& connection) : connection_(connection) {
    xcb_connection_t* c = connection_.Get();
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr == nullptr || randr->present == 0) {
        return;
    }
    const Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, kMajor, kMinor), nullptr));
    if (!version || (version->major_version == kMajor && version->minor_version < kMinor)) {
        return;
    }
    present_ = true;
    firstEvent_ = randr->first_event;
    xcb_randr_select_input(c, connection_.Screen().root,
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE);
    Load();
}

bool Monitors::Changed(const xcb_generic_event_t& event) {
    const int type = event.response_type & 0x7F;
    if (!present_ || (type != firstEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY &&
                      type != firstEvent_ + XCB_RANDR_NOTIFY)) {
        return false;
    }
    Load();
    return true;
}

// The CRTCs that show something, each asked for at once and answered in turn.
void Monitors::Load() {
    crtcs_.clear();
    xcb_connection_t* c = connection_.Get();
    const Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, connection_.Screen().root), nullptr));
    if (!resources) {
        return;
    }
    const xcb_randr_crtc_t* ids = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
    std::vector<xcb_randr_get_crtc_info_cookie_t> cookies;
    cookies.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        cookies.push_back(xcb_randr_get_crtc_info(c, ids[i], resources->config_timestamp));
    }
    const xcb_randr_mode_info_t* modes =
        xcb_randr_get_screen_resources_current_modes(resources.get());
    const int modeCount = xcb_randr_get_screen_resources_current_modes_length(resources.get());
    for (const xcb_randr_get_crtc_info_cookie_t cookie : cookies) {
        const Reply<xcb_randr_get_crtc_info_reply_t> info(
            xcb_randr_get_crtc_info_reply(c, cookie, nullptr));
        if (!info || info->mode == XCB_NONE) {
            continue;
        }
        double hertz = 0;
        for (int m = 0; m < modeCount; ++m) {
            if (modes[m].id == info->mode) {
                hertz = RefreshRate(modes[m]);
            }
        }
        const std::chrono::nanoseconds period = RefreshPeriodOf(hertz);
        crtcs_.push_back({{info->x, info->y, info->width, info->height}, period});
    }
}

}  // namespace platform::x11
