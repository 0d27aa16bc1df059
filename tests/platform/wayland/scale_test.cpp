// The scale of a window's surfaces on the tests' own compositor, which gives
// each surface a fractional scale as soon as it asks for one: every surface
// on a connection takes up what was said of it, whichever took up its own
// first.
#include "platform/wayland/scale.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/wayland/protocol/connection.h"
#include "platform/wayland/protocol/proxy.h"
#include "tests/support/hostile.h"

namespace {

using platform::wayland::Connection;
using platform::wayland::Owned;
using platform::wayland::SurfaceScale;

constexpr const char* kSocket = "gravity-test-scale";
constexpr int kPreferred = 180;  // 1.5, in 120ths

class SurfaceScaleTest : public testing::Test {
  protected:
    SurfaceScaleTest() {
        for (const auto& [name, value] : compositor_.ClientEnvironment()) {
            setenv(name.c_str(), value->c_str(), 1);
        }
        std::string problem;
        connection_ = Connection::Open(problem);
        if (!connection_) {
            throw std::runtime_error(problem);
        }
    }

    Owned<wl_surface> NewSurface() const {
        return Owned<wl_surface>(wl_compositor_create_surface(connection_->Compositor()));
    }

    const testsupport::HostileCompositor compositor_{
        HOSTILE_COMPOSITOR, kSocket, {"--preferred-scale", std::to_string(kPreferred)}};
    std::unique_ptr<Connection> connection_;  // closed before the compositor stops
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
