// X errors as the program reports them: what failed, in one line, and
// whether the failure means that the program's own state on the server is
// gone.
#pragma once

#include <string>

#include <xcb/xcb.h>

namespace platform::x11 {

// "X error BadDrawable (9) on PolyArc, sequence 1234, resource 0x200005":
// the error and the request by name (by number where the core protocol has
// none), the request's full sequence number, and the resource or value the
// error is about.
std::string DescribeError(const xcb_generic_error_t& error);

// Whether the error says that a resource of this connection's own (its
// window, pixmaps, graphics contexts) does not exist: another client has
// freed it, and everything drawn from it fails from then on.
bool OwnResourceGone(const xcb_setup_t& setup, const xcb_generic_error_t& error);

}  // namespace platform::x11
