// The logical density, read with libxcb-xrm.
#include "platform/x11/density.h"

#include <cstdlib>
#include <memory>

#include <xcb/xcb_xrm.h>

namespace platform::x11 {
namespace {

struct DatabaseDeleter {
    void operator()(xcb_xrm_database_t* database) const { xcb_xrm_database_free(database); }
};

}  // namespace

double LogicalDpi(const Connection& connection) {
    // Only the property: the program reads no files, so the resource files
    // in the home directory that xcb_xrm_database_from_default would add are
    // left alone.
    const std::unique_ptr<xcb_xrm_database_t, DatabaseDeleter> database(
        xcb_xrm_database_from_resource_manager(connection.Get(), &connection.Screen()));
    if (!database) {
        return kDefaultDpi;
    }
    char* raw = nullptr;
    if (xcb_xrm_resource_get_string(database.get(), "Xft.dpi", nullptr, &raw) < 0 ||
        raw == nullptr) {
        return kDefaultDpi;
    }
    const std::unique_ptr<char, FreeDeleter> value(raw);
    char* end = nullptr;
    const double dpi = std::strtod(value.get(), &end);
    const bool number = end != value.get();
    return number && dpi >= kMinDpi && dpi <= kMaxDpi ? dpi : kDefaultDpi;
}

}  // namespace platform::x11
