// Which buffer sizes wl_shm takes, and the largest that fit.
#include "platform/wayland/buffers/shm_sizes.h"

#include <algorithm>
#include <limits>

namespace platform::wayland {
namespace {

constexpr int kBytesPerPixel = 4;  // XRGB8888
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

Size FittingSize(Size size) {
    const std::int64_t w = std::clamp<std::int64_t>(size.W, 0, kShmLimit / kBytesPerPixel);
    const std::int64_t h =
        w == 0 ? std::max(0, size.H)
               : std::clamp<std::int64_t>(size.H, 0, kShmLimit / (w * kBytesPerPixel));
    return {static_cast<int>(w), static_cast<int>(h)};
}

Size FittingContent(Size size, int barHeight) {
    if (barHeight <= 0) {
        return FittingSize(size);
    }
    const std::int64_t widest = kShmLimit / (std::int64_t{barHeight} * kBytesPerPixel);
    return FittingSize({static_cast<int>(std::min<std::int64_t>(size.W, widest)), size.H});
}

}  // namespace platform::wayland
