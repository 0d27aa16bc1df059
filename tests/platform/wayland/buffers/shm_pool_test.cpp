// The window's shared-memory buffers: their sizes in wl_shm's terms without a
// compositor, and the pool on a private weston, handing buffers to a plain
// surface as the window does and reading the compositor's releases back. The
// pool's clock is the test's, so that a buffer's idle second passes at once.
#include "platform/wayland/buffers/shm_pool.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/damage.h"
#include "platform/wayland/protocol/connection.h"
#include "platform/window_system.h"
#include "tests/support/inspection.h"
#include "tests/support/weston.h"

namespace {

using platform::wayland::Buffer;
using platform::wayland::BufferPool;
using platform::wayland::FittingContent;
using platform::wayland::FittingSize;
using platform::wayland::LayoutOf;
using platform::wayland::ShmLayout;
using testsupport::Inspection;

struct LayoutCase {
    int Width, Height;
    std::optional<ShmLayout> Expected;
};

// The stride and the size fit in 32 bits or the buffer cannot be made;
// neither may wrap around into a size that looks fine.
TEST(ShmLayout, StrideAndSizeFitIn32BitsOrNothing) {
    const LayoutCase cases[] = {
        {1, 1, ShmLayout{4, 4}},
        {1920, 1080, ShmLayout{7680, 8294400}},
        {0, 0, ShmLayout{0, 0}},
        {23170, 23170, ShmLayout{92680, 2147395600}},  // just under 2^31 bytes
        {23171, 23171, std::nullopt},
        {1 << 29, 1, std::nullopt},  // a stride of 2^31 bytes
        {1 << 30, 1, std::nullopt},  // 2^32 bytes, 0 in 32 bits
        {65536, 65536, std::nullopt},
        {-1, 10, std::nullopt},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        const std::optional<ShmLayout> layout = LayoutOf({c.Width, c.Height});
        ASSERT_EQ(layout.has_value(), c.Expected.has_value());
        if (layout) {
            EXPECT_EQ(layout->Stride, c.Expected->Stride);
            EXPECT_EQ(layout->Bytes, c.Expected->Bytes);
        }
    }
}

struct FitCase {
    int Width, Height;
    platform::Size Expected;
};

// A size whose buffer wl_shm cannot take shrinks to the largest that it
// can, the width kept as far as a row allows; one that fits stays.
TEST(ShmLayout, TooLargeASizeShrinksToTheLargestThatFits) {
    const FitCase cases[] = {
        {1920, 1080, {1920, 1080}},
        {23170, 23170, {23170, 23170}},
        {30000, 30000, {30000, 17895}},  // a floating window configured beyond any screen
        {1 << 30, 2, {(1 << 29) - 1, 1}},
        {1, 1 << 30, {1, (1 << 29) - 1}},
        {0, 5, {0, 5}},
        {-3, -3, {0, 0}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        const platform::Size fitted = FittingSize({c.Width, c.Height});
        EXPECT_EQ(fitted, c.Expected);
        EXPECT_TRUE(LayoutOf(fitted).has_value());
    }
}

struct BarFitCase {
    int Width, Height, BarHeight;
    platform::Size Expected;
};

// Below the rows under the program's bar, in the same buffer, which keeps
// them: they and one row of content set the widest the content can be.
TEST(ShmLayout, ContentUnderABarFitsWithTheBar) {
    const BarFitCase cases[] = {
        {1920, 1050, 30, {1920, 1050}},
        {20000000, 770, 30, {17318416, 1}},  // a configure of 20,000,000 x 800
        {20000000, 770, 0, {20000000, 26}},  // no bar: as wide as asked
        {30000, 30000, 45, {30000, 17850}},  // the rows run out first
        {1 << 30, 10, 1 << 20, {511, 10}},
    };
    for (const BarFitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height) + " under " +
                     std::to_string(c.BarHeight));
        const platform::Size fitted = FittingContent({c.Width, c.Height}, c.BarHeight);
        EXPECT_EQ(fitted, c.Expected);
        EXPECT_TRUE(LayoutOf({fitted.W, fitted.H + c.BarHeight}).has_value());
    }
}

class TestClock final : public platform::Clock {
  public:
    double Seconds() override { return now; }
    double now = 100;
};

// The bytes of the window buffers this process has mapped, as the kernel
// lists them (in whole pages): what the pool really holds.
std::size_t MappedBufferBytes() {
    std::ifstream maps("/proc/self/maps");
    std::size_t bytes = 0;
    for (std::string line; std::getline(maps, line);) {
        if (line.find("memfd:gravity-window") != std::string::npos) {
            const std::size_t dash = line.find('-');
            const std::size_t space = line.find(' ');
            bytes += std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16) -
                     std::stoull(line.substr(0, dash), nullptr, 16);
        }
    }
    return bytes;
}

class BufferPoolTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { weston_ = new testsupport::Weston(); }
    static void TearDownTestSuite() {
        delete weston_;
        weston_ = nullptr;
    }

    BufferPoolTest() {
        weston_->BecomeClient();
        std::string problem;
        connection_ = platform::wayland::Connection::Open(problem);
        EXPECT_NE(connection_, nullptr) << problem;
        surface_.reset(wl_compositor_create_surface(connection_->Compositor()));
        pool_.emplace(*connection_, clock_);
    }

    // Draws into a buffer of the size and hands it to the compositor, as
    // the window's repaint does; nullptr when the compositor holds them all.
    Buffer* Frame(platform::Size size) {
        Buffer* buffer = pool_->Acquire(size);
        if (buffer == nullptr) {
            return nullptr;
        }
        EXPECT_FALSE(buffer->Busy);
        EXPECT_EQ(buffer->Pixels.Width, size.W);
        EXPECT_EQ(buffer->Pixels.Height, size.H);
        pool_->CatchUp(*buffer);
        changes_.Clear();
        changes_.Add({0, 0, 1, 1}, buffer->Pixels.Bounds());
        buffer->Pixels.Fill({0, 0, 1, 1}, 0xFFFFFFFFU);
        wl_surface_attach(surface_.get(), buffer->Proxy.get(), 0, 0);
        wl_surface_damage_buffer(surface_.get(), 0, 0, 1, 1);
        wl_surface_commit(surface_.get());
        pool_->Submitted(*buffer, changes_);
        return buffer;
    }
    // The compositor has handled every commit, and its releases are in.
    void Sync() { connection_->Roundtrip(); }
    // Frames that the compositor keeps up with.
    void KeptUpFrames(int frames, platform::Size size) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_NE(Frame(size), nullptr);
            Sync();
        }
    }
    // Frames handed over before the compositor could release any: each
    // needs a buffer of its own, up to the most the pool may have.
    void HeldFrames(platform::Size size) {
        for (std::size_t i = 0; i < BufferPool::kMaxBuffers; ++i) {
            ASSERT_NE(Frame(size), nullptr);
        }
        EXPECT_EQ(Inspection::Count(*pool_), BufferPool::kMaxBuffers);
    }

    static testsupport::Weston* weston_;
    TestClock clock_;
    std::unique_ptr<platform::wayland::Connection> connection_;
    platform::wayland::Owned<wl_surface> surface_;
    std::optional<BufferPool> pool_;
    platform::DamageList changes_;
};

testsupport::Weston* BufferPoolTest::weston_ = nullptr;

// Sizes of whole pages, for the comparison with the kernel's mappings.
constexpr int kWidth = 256, kHeight = 64;
constexpr platform::Size kSize{kWidth, kHeight};
constexpr std::size_t kBytes = std::size_t{kWidth} * kHeight * 4;

TEST_F(BufferPoolTest, TwoWhileTheCompositorKeepsUp) {
    KeptUpFrames(10, kSize);
    EXPECT_EQ(Inspection::Count(*pool_), 2U);
    EXPECT_EQ(MappedBufferBytes(), 2 * kBytes);
}

TEST_F(BufferPoolTest, NoneWhileTheCompositorHoldsAll) {
    HeldFrames(kSize);
    EXPECT_EQ(pool_->Acquire(kSize), nullptr);
    EXPECT_EQ(Inspection::Count(*pool_), BufferPool::kMaxBuffers);
    Sync();
    EXPECT_NE(pool_->Acquire(kSize), nullptr);
}

// The third buffer stays while it is used, and goes once it has not been
// for a while; the two in use stay, however long they were not handed over.
TEST_F(BufferPoolTest, ThirdGoesOnceUnusedForAWhile) {
    HeldFrames(kSize);
    Sync();
    KeptUpFrames(5, kSize);
    EXPECT_EQ(Inspection::Count(*pool_), 3U);
    clock_.now += BufferPool::kIdleSeconds / 2;
    KeptUpFrames(1, kSize);
    EXPECT_EQ(Inspection::Count(*pool_), 3U);
    clock_.now += BufferPool::kIdleSeconds;
    KeptUpFrames(1, kSize);
    EXPECT_EQ(Inspection::Count(*pool_), 2U);
    clock_.now += 10 * BufferPool::kIdleSeconds;
    KeptUpFrames(3, kSize);
    EXPECT_EQ(Inspection::Count(*pool_), 2U);
    EXPECT_EQ(MappedBufferBytes(), 2 * kBytes);
}

// After a shrink, buffers of the old size go as soon as the compositor lets
// them go, and the memory with them.
TEST_F(BufferPoolTest, ShrinkLeavesOnlyBuffersOfTheNewSize) {
    HeldFrames({4 * kWidth, 8 * kHeight});
    Sync();
    KeptUpFrames(3, kSize);
    EXPECT_EQ(Inspection::Count(*pool_), 2U);
    EXPECT_EQ(Inspection::Bytes(*pool_), 2 * kBytes);
    EXPECT_EQ(MappedBufferBytes(), 2 * kBytes);
}

TEST_F(BufferPoolTest, BufferLargerThanWlShmAllowsIsAnError) {
    EXPECT_THROW(pool_->Acquire({1 << 30, 1}), platform::Error);
    EXPECT_EQ(Inspection::Count(*pool_), 0U);
}

}  // namespace
