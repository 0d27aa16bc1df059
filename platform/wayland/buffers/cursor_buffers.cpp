// Writing the cursor images into shared memory and handing it to the
// compositor. The file, the mapping and the pool go as soon as the buffers
// are made: the compositor keeps its own mapping for as long as a buffer
// lives, and the program never writes to them again.
#include "platform/wayland/buffers/cursor_buffers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/file_descriptor.h"
#include "platform/wayland/buffers/shared_memory.h"
#include "platform/wayland/buffers/shm_sizes.h"
#include "platform/wayland/protocol/connection.h"

namespace platform::wayland {
namespace {

// Where each image goes in the pool, and the pool's size; nothing when
// wl_shm's 32 bits cannot hold them all.
struct PoolLayout {
    std::vector<std::int32_t> Offsets;
    std::vector<ShmLayout> Images;
    std::int32_t Bytes = 0;
};

std::optional<PoolLayout> LayOut(const std::vector<std::pair<std::string, CursorImage>>& images) {
    PoolLayout pool;
    std::int64_t bytes = 0;
    for (const auto& [name, image] : images) {
        const std::optional<ShmLayout> layout = LayoutOf({image.Width, image.Height});
        if (!layout) {
            return std::nullopt;
        }
        pool.Offsets.push_back(static_cast<std::int32_t>(bytes));
        pool.Images.push_back(*layout);
        bytes += layout->Bytes;
        if (bytes > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
    }
    pool.Bytes = static_cast<std::int32_t>(bytes);
    return pool;
}

// The shared memory with the images written into it; none where it cannot
// be made.
FileDescriptor Written(const std::vector<std::pair<std::string, CursorImage>>& images,
                       const PoolLayout& pool) {
    SharedMemory shared = MakeSharedMemory("gravity-cursors", static_cast<std::size_t>(pool.Bytes));
    void* memory = shared.Memory.Get();
    if (memory == nullptr) {
        return {};
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::vector<std::uint32_t>& pixels = images[i].second.Pixels;
        std::memcpy(static_cast<std::byte*>(memory) + pool.Offsets[i], pixels.data(),
                    pixels.size() * sizeof(std::uint32_t));
    }
    return std::move(shared.File);
}

}  // namespace

CursorBuffers::CursorBuffers(const Connection& connection,
                             const std::vector<std::pair<std::string, CursorImage>>& images) {
    const std::optional<PoolLayout> pool = LayOut(images);
    if (images.empty() || !pool) {
        return;
    }
    const FileDescriptor fd = Written(images, *pool);
    if (!fd.Valid()) {
        return;
    }
    const Owned<wl_shm_pool> shm(wl_shm_create_pool(connection.Shm(), fd.Get(), pool->Bytes));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto& [name, image] = images[i];
        Owned<wl_buffer> buffer(wl_shm_pool_create_buffer(shm.get(), pool->Offsets[i], image.Width,
                                                          image.Height, pool->Images[i].Stride,
                                                          WL_SHM_FORMAT_ARGB8888));
        const CursorPicture picture{
            buffer.get(), {image.Width, image.Height}, image.HotspotX, image.HotspotY};
        shown_.push_back({name, std::move(buffer), picture});
    }
}

std::optional<CursorPicture> CursorBuffers::Find(std::string_view name) const {
    const auto found =
        std::find_if(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.Name == name; });
    if (found == shown_.end()) {
        return std::nullopt;
    }
    return found->Picture;
}

}  // namespace platform::wayland
