// The sizes of buffers wl_shm takes: its sizes and strides are 32-bit, so a
// buffer of a huge window cannot be had. Pure arithmetic, so that the
// window's layout can keep to them without a compositor.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/geometry.h"

namespace platform::wayland {

inline constexpr int kBytesPerPixel = 4;  // XRGB8888 and ARGB8888, wl_shm's formats here

// A buffer's row length and size in bytes as wl_shm takes them, in 32 bits;
// nothing when they do not fit (worked out in 64 bits, so that a huge size
// cannot wrap into a small one).
struct ShmLayout {
    std::int32_t Stride;
    std::int32_t Bytes;
};
std::optional<ShmLayout> LayoutOf(Size size);
// The largest size no larger than the one given whose buffer wl_shm takes:
// the width kept as far as a row allows, then as many rows as fit.
Size FittingSize(Size size);
// The largest content no larger than the one given, below this many rows
// of the same buffer (none: 0), whose buffer wl_shm takes: the rows above
// cannot be lost, so they and one row of content set the widest it can be.
Size FittingContent(Size size, int rowsAbove);

}  // namespace platform::wayland
