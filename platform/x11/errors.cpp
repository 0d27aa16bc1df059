// Describing X errors and telling those that leave the program nothing to
// draw with.
#include "platform/x11/errors.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/x11/protocol_names.h"

namespace platform::x11 {
namespace {

// The errors whose bad value is a resource id.
bool AboutAResource(std::uint8_t code) {
    // These codes carry the id in resource_id. XCB_VALUE uses the same field for a plain number,
    // so DescribeError handles it apart.
    switch (code) {
        case XCB_WINDOW:
        case XCB_PIXMAP:
        case XCB_CURSOR:
        case XCB_FONT:
        case XCB_DRAWABLE:
        case XCB_COLORMAP:
        case XCB_G_CONTEXT:
        case XCB_ID_CHOICE:
            return true;
        default:
            return false;
    }
}

// Room for "0x", eight digits and the terminating null.
std::string Hex(std::uint32_t value) {
    std::array<char, 11> text{};
    static_cast<void>(std::snprintf(text.data(), text.size(), "0x%x", value));
    return text.data();
}

}  // namespace

std::string DescribeError(const xcb_generic_error_t& error) {
    const char* name = ErrorName(error.error_code);
    const char* request = RequestName(error.major_code);
    std::string line = "X error ";
    // A code without a name is given by its number alone.
    line += name != nullptr ? std::string(name) + " (" + std::to_string(error.error_code) + ")"
                            : std::to_string(error.error_code);
    line += " on ";
    // Extensions share one major code among their requests, so an unnamed request needs the minor
    // code too: major 130 and minor 3 read "request 130.3".
    line += request != nullptr ? std::string(request)
                               : "request " + std::to_string(error.major_code) + "." +
                                     std::to_string(error.minor_code);
    line += ", sequence " + std::to_string(error.full_sequence);
    if (AboutAResource(error.error_code)) {
        line += ", resource " + Hex(error.resource_id);
    } else if (error.error_code == XCB_VALUE) {
        line += ", value " + Hex(error.resource_id);
    }
    return line;
}

bool OwnResourceGone(const xcb_setup_t& setup, const xcb_generic_error_t& error) {
    // The server gives each client a range of ids: fixed base bits, with the mask bits free. With
    // base 0x200000 and mask 0x1fffff, 0x200005 reduces to 0x200000 and is ours, while 0x400005
    // reduces to 0x400000 and is not.
    return AboutAResource(error.error_code) &&
           (error.resource_id & ~setup.resource_id_mask) == setup.resource_id_base;
}

}  // namespace platform::x11
