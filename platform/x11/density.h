// The screen's logical density, as desktops set it in the X resources.
#pragma once

#include "platform/x11/connection.h"

namespace platform::x11 {

inline constexpr double kDefaultDpi = 96;  // when Xft.dpi is unset or absurd
inline constexpr double kMinDpi = 24;      // sane range of Xft.dpi, dots per inch
inline constexpr double kMaxDpi = 1200;

// Xft.dpi from the RESOURCE_MANAGER property of the screen's root window,
// where a desktop's settings put it; kDefaultDpi when it is missing, not a
// number or outside the sane range.
double LogicalDpi(const Connection& connection);

}  // namespace platform::x11
