// The window's properties, through xcb-icccm where the ICCCM defines them.
#include "platform/x11/properties.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <xcb/xcb_icccm.h>

#include "platform/icon.h"
#include "platform/utf8.h"

namespace platform::x11 {
namespace {

// Sizes of the window's icon, in pixels a side: what title bars, task bars
// and task switchers pick from.
constexpr std::array<int, 4> kIconSizes = {16, 32, 48, 64};
// Bytes of a caption that WM_NAME can carry as Latin-1; a longer one goes as
// UTF-8. A frame's caption is a tenth of it.
constexpr std::size_t kMaxLatin1Caption = 256;

// _NET_WM_ICON: for each size its width, its height and its pixels.
void SetIcon(const Connection& connection, xcb_window_t window, const IconArtwork& artwork) {
    std::vector<std::uint32_t> icons;
    for (const int size : kIconSizes) {
        icons.push_back(static_cast<std::uint32_t>(size));
        icons.push_back(static_cast<std::uint32_t>(size));
        const std::vector<std::uint32_t> pixels = DrawIcon(artwork, size);
        icons.insert(icons.end(), pixels.begin(), pixels.end());
    }
    xcb_change_property(connection.Get(), XCB_PROP_MODE_REPLACE, window,
                        connection.Atom(kNetWmIcon), XCB_ATOM_CARDINAL, 32,
                        static_cast<std::uint32_t>(icons.size()), icons.data());
}

// Latin-1, as WM_NAME's STRING is, of UTF-8 text whose characters all lie
// below U+0100, its code points; empty when one lies above (an ill-formed
// part among them) or the text does not fit in out.
std::string_view Latin1(std::string_view utf8, std::span<char> out) {
    constexpr char32_t kBeyondLatin1 = 0x100;
    std::size_t length = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t point = DecodeAt(utf8, at);
        if (point >= kBeyondLatin1 || length == out.size()) {
            return {};
        }
        out[length++] = static_cast<char>(point);
    }
    return {out.data(), length};
}

}  // namespace

void SetProperties(const Connection& connection, xcb_window_t window, const WindowDesign& design,
                   Size client) {
    xcb_connection_t* c = connection.Get();

    // WM_CLASS is the instance name and the class name, each NUL-terminated;
    // the class is the name capitalised ("gravity", "Gravity").
    std::string wmClass(design.Class);
    wmClass += '\0';
    wmClass += design.Class;
    wmClass += '\0';
    if (!design.Class.empty()) {
        char& initial = wmClass[design.Class.size() + 1];
        initial = static_cast<char>(std::toupper(static_cast<unsigned char>(initial)));
    }
    xcb_icccm_set_wm_class(c, window, static_cast<std::uint32_t>(wmClass.size()), wmClass.data());

    xcb_atom_t protocols[] = {connection.Atom(kWmDeleteWindow)};
    xcb_icccm_set_wm_protocols(c, window, connection.Atom(kWmProtocols), 1, protocols);

    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, connection.Atom(kNetWmPid),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    // _NET_WM_PID means something only together with the machine's name.
    std::array<char, 256> host{};
    if (gethostname(host.data(), host.size() - 1) == 0) {
        xcb_icccm_set_wm_client_machine(c, window, XCB_ATOM_STRING, 8,
                                        static_cast<std::uint32_t>(std::strlen(host.data())),
                                        host.data());
    }

    xcb_size_hints_t hints{};
    xcb_icccm_size_hints_set_size(&hints, 0 /* program-specified */, client.W, client.H);
    xcb_icccm_set_wm_normal_hints(c, window, &hints);

    xcb_icccm_wm_hints_t wmHints{};
    xcb_icccm_wm_hints_set_input(&wmHints, 1);
    xcb_icccm_wm_hints_set_normal(&wmHints);
    xcb_icccm_set_wm_hints(c, window, &wmHints);

    if (design.Icon != nullptr) {
        SetIcon(connection, window, *design.Icon);
    }

    if (design.Maximised) {
        // Read by the window manager when the window is first mapped.
        const xcb_atom_t state[] = {connection.Atom(kNetWmStateMaximizedVert),
                                    connection.Atom(kNetWmStateMaximizedHorz)};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, connection.Atom(kNetWmState),
                            XCB_ATOM_ATOM, 32, 2, state);
    }
}

void SetCaption(const Connection& connection, xcb_window_t window, std::string_view text) {
    xcb_connection_t* c = connection.Get();
    const auto length = static_cast<std::uint32_t>(text.size());
    const xcb_atom_t utf8 = connection.Atom(kUtf8String);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, connection.Atom(kNetWmName), utf8, 8,
                        length, text.data());
    // WM_NAME is Latin-1 by the book; text beyond Latin-1 goes as UTF-8,
    // which window managers that read WM_NAME at all understand.
    std::array<char, kMaxLatin1Caption> buffer{};
    const std::string_view latin1 = Latin1(text, buffer);
    if (!latin1.empty() || text.empty()) {
        xcb_icccm_set_wm_name(c, window, XCB_ATOM_STRING, 8,
                              static_cast<std::uint32_t>(latin1.size()), latin1.data());
    } else {
        xcb_icccm_set_wm_name(c, window, utf8, 8, length, text.data());
    }
}

}  // namespace platform::x11
