// Which buffer sizes wl_shm takes, and the largest that fit.
#include "platform/wayland/buffers/shm_sizes.h"

#include <algorithm>
#include <limits>

namespace platform::wayland {
namespace {

// wl_shm takes sizes and strides in 32 bits.
constexpr std::int64_t kShmLimit = std::numeric_limits<std::int32_t>::max();

}  // namespace

std::optional<ShmLayout> LayoutOf(Size size) {
    const std::int64_t stride = std::int64_t{size.W} * kBytesPerPixel;
    const std::int64_t bytes = stride * size.H;
    if (size.W < 0 || size.H < 0 || stride > kShmLimit || bytes > kShmLimit) {
        return std::nullopt;
    }
    return ShmLayout{static_cast<std::int32_t>(stride), static_cast<std::int32_t>(bytes)};
}

Size FittingContent(Size size, int rowsAbove) {
    const std::int64_t above = std::max(0, rowsAbove);
    const std::int64_t widest = kShmLimit / ((above + 1) * kBytesPerPixel);
    const std::int64_t w = std::clamp<std::int64_t>(size.W, 0, widest);
    const std::int64_t rows =
        w == 0 ? above + std::max(0, size.H) : kShmLimit / (w * kBytesPerPixel);
    const std::int64_t h = std::clamp<std::int64_t>(size.H, 0, rows - above);
    return {static_cast<int>(w), static_cast<int>(h)};
}

Size FittingSize(Size size) { return FittingContent(size, 0); }

}  // namespace platform::wayland
