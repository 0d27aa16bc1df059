// The scale of a window's surfaces on the tests' own compositor, which gives
// each surface a fractional scale as soon as it asks for one: every surface
// on a connection takes up what was said of it, whichever took up its own
// first.
#include "platform/wayland/scale.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/wayland/protocol/connection.h"
#include "platform/wayland/protocol/proxy.h"
#include "tests/support/process.h"

namespace {

using platform::wayland::Connection;
using platform::wayland::Owned;
using platform::wayland::SurfaceScale;

constexpr const char* kSocket = "gravity-test-scale";
constexpr int kPreferred = 180;  // 1.5, in 120ths

class SurfaceScaleTest : public testing::Test {
  protected:
    SurfaceScaleTest() {
        char path[] = "/tmp/gravity-test-scale-XXXXXX";
        if (mkdtemp(path) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        runtime_ = path;
        compositor_ = std::make_unique<testsupport::Process>(
            std::vector<std::string>{HOSTILE_COMPOSITOR, runtime_, kSocket, "--preferred-scale",
                                     std::to_string(kPreferred)});
        compositor_->AwaitReady(
            "hostile_compositor", "not ready",
            [&] { return compositor_->Output().find("ready") != std::string::npos; },
            std::chrono::milliseconds(10));
        setenv("WAYLAND_DISPLAY", kSocket, 1);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        std::string problem;
        connection_ = Connection::Open(problem);
        if (!connection_) {
            throw std::runtime_error(problem);
        }
    }
    ~SurfaceScaleTest() override {
        connection_.reset();
        compositor_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(runtime_, ignored);
    }

    Owned<wl_surface> NewSurface() const {
        return Owned<wl_surface>(wl_compositor_create_surface(connection_->Compositor()));
    }

    std::string runtime_;
    std::unique_ptr<testsupport::Process> compositor_;
    std::unique_ptr<Connection> connection_;
};

// Two surfaces hear their preferred scale in the same dispatch; the second
// still finds its own after the first has taken up its.
TEST_F(SurfaceScaleTest, EachSurfaceTakesUpWhatWasSaidOfIt) {
    const Owned<wl_surface> content = NewSurface();
    const Owned<wl_surface> other = NewSurface();
    SurfaceScale contentScale(*connection_, content.get());
    SurfaceScale otherScale(*connection_, other.get());
    connection_->Roundtrip();

    EXPECT_TRUE(contentScale.Update());
    EXPECT_TRUE(otherScale.Update());
    for (const SurfaceScale* scale : {&contentScale, &otherScale}) {
        EXPECT_EQ(scale->Current(), kPreferred);
        EXPECT_TRUE(scale->Shown().Viewported);
    }
    // Taken up once: nothing new was said since.
    EXPECT_FALSE(contentScale.Update());
    EXPECT_FALSE(otherScale.Update());
}

}  // namespace
