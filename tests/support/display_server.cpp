// The shared Xvfb and weston of the tests, and how each shows a window's caption.
#include "tests/support/display_server.h"

#include <array>
#include <chrono>
#include <cstdlib>

#include "platform/wayland/title_bar/decoration_settings.h"
#include "tests/support/weston.h"
#include "tests/support/x_server.h"

namespace testsupport {
namespace {

class XDisplayServer final : public DisplayServer {
  public:
    void BecomeClient() const override {
        setenv("DISPLAY", server_.Display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    std::vector<std::string> Captions(std::string_view windowClass) const override {
        client_.Sync();
        const auto window = client_.FindWindow(windowClass, std::chrono::seconds(2));
        if (!window) {
            return {"no window"};
        }
        return {client_.StringProperty(*window, "_NET_WM_NAME"),
                client_.StringProperty(*window, "WM_NAME")};
    }
    bool ShownWhole(std::string_view windowClass) const override {
        const auto window = client_.FindWindow(windowClass, std::chrono::seconds(0));
        return window && client_.ShownWhole(*window);
    }
    bool Resize(std::string_view windowClass, int width, int height) const override {
        const auto window = client_.FindWindow(windowClass, std::chrono::seconds(2));
        if (window) {
            client_.Resize(*window, width, height);
            client_.Sync();
        }
        return window.has_value();
    }
    std::pair<int, int> MaximisedSize(int width, int height) const override {
        return {width, height};
    }

  private:
    XServer server_;
    XClient client_{server_.Display()};
};

class WaylandDisplayServer final : public DisplayServer {
  public:
    void BecomeClient() const override { weston_.BecomeClient(); }
    // The caller has made a round trip on the window's connection, so
    // weston has logged every title the window set; the log reaches us
    // through another process, and holds them all once it shows a mark sent
    // after them.
    std::vector<std::string> Captions(std::string_view) const override {
        log_.Mark();
        const std::vector<std::string> titles = log_.Titles();
        return {titles.empty() ? std::string("no window") : titles.back()};
    }
    // The window is read back from the buffer it composed, not from the
    // screen, so there is nothing to wait for.
    bool ShownWhole(std::string_view) const override { return true; }
    bool Resize(std::string_view, int, int) const override { return false; }
    std::pair<int, int> MaximisedSize(int, int) const override {
        return {kSize.first, kSize.second - platform::wayland::decoration::kBarHeight};
    }

  private:
    static constexpr std::pair<int, int> kSize{1280, 800};
    Weston weston_{{.Width = kSize.first, .Height = kSize.second}};
    ProtocolLog log_{weston_};
};

}  // namespace

std::string Name(Backend backend) { return backend == Backend::X11 ? "X11" : "Wayland"; }

DisplayServer& SharedServer(Backend backend) {
    static std::array<std::unique_ptr<DisplayServer>, 2> servers;
    auto& server = servers[backend == Backend::X11 ? 0 : 1];
    if (!server) {
        if (backend == Backend::X11) {
            server = std::make_unique<XDisplayServer>();
        } else {
            server = std::make_unique<WaylandDisplayServer>();
        }
    }
    return *server;
}

}  // namespace testsupport
