// Keyboard and pointer change nothing: Form1 in-process with openbox, pressed
// keys, moved the pointer over and clicked on by the server's XTEST
// extension, as a user would, and sent key and button events by another
// client. Frame after frame the bodies are bit for bit where the simulation
// alone puts them, and the caption and window go on as before.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "simulation/bodies.h"
#include "tests/reliability/form1_run.h"
#include "tests/reliability/storm.h"
#include "tests/support/bodies.h"
#include "tests/support/inspection.h"

namespace {

using namespace std::chrono_literals;

// Keys with no binding in openbox's default configuration (Alt-F4 would
// close the window, for one): letters, digits, Escape, space, Return, Tab,
// BackSpace and the arrows, by their keycodes in Xvfb's default keymap.
constexpr std::array<std::uint8_t, 14> kKeys = {38, 56, 24, 58, 10,  19,  9,
                                                65, 36, 23, 22, 111, 113, 116};

// Input to the program's window, inside its client area.
class Input {
  public:
    Input(const testsupport::XClient& client, xcb_window_t target)
        : client_(client), target_(target) {}

    void RealKey() {
        const std::uint8_t key = kKeys.at(Pick(kKeys.size()));
        Fake(XCB_KEY_PRESS, key);
        Fake(XCB_KEY_RELEASE, key);
    }
    void RealMotion() { MoveInside(); }
    // Left, middle and right buttons, and the wheel both ways.
    void RealClick() {
        MoveInside();
        const auto button = static_cast<std::uint8_t>(1 + Pick(5));
        Fake(XCB_BUTTON_PRESS, button);
        Fake(XCB_BUTTON_RELEASE, button);
    }
    void RealDrag() {
        MoveInside();
        Fake(XCB_BUTTON_PRESS, 1);
        MoveInside();
        Fake(XCB_BUTTON_RELEASE, 1);
    }
    void SentKey() {
        const std::uint8_t key = kKeys.at(Pick(kKeys.size()));
        Send(XCB_KEY_PRESS, key);
        Send(XCB_KEY_RELEASE, key);
    }
    void SentButton() {
        const auto button = static_cast<std::uint8_t>(1 + Pick(5));
        Send(XCB_BUTTON_PRESS, button);
        Send(XCB_BUTTON_RELEASE, button);
    }
    void SentMotion() { Send(XCB_MOTION_NOTIFY, 0); }

  private:
    std::size_t Pick(std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
    }
    std::pair<int, int> PointInside() {
        const testsupport::Geometry g = client_.WindowGeometry(target_);
        return {g.X + std::uniform_int_distribution(0, g.Width - 1)(random_),
                g.Y + std::uniform_int_distribution(0, g.Height - 1)(random_)};
    }
    void MoveInside() {
        const auto [x, y] = PointInside();
        xcb_test_fake_input(client_.Connection(), XCB_MOTION_NOTIFY, 0 /* absolute */,
                            XCB_CURRENT_TIME, client_.Root(), static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), 0);
    }
    void Fake(std::uint8_t type, std::uint8_t detail) {
        xcb_test_fake_input(client_.Connection(), type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
    }
    // With no event mask the server hands a sent event to the client that
    // made the window, whatever that client selected.
    void Send(std::uint8_t type, std::uint8_t detail) {
        const auto [x, y] = PointInside();
        const testsupport::Geometry g = client_.WindowGeometry(target_);
        xcb_key_press_event_t event{};  // key, button and motion events share the layout
        event.response_type = type;
        event.detail = detail;
        event.time = XCB_CURRENT_TIME;
        event.root = client_.Root();
        event.event = target_;
        event.child = XCB_NONE;
        event.root_x = static_cast<std::int16_t>(x);
        event.root_y = static_cast<std::int16_t>(y);
        event.event_x = static_cast<std::int16_t>(x - g.X);
        event.event_y = static_cast<std::int16_t>(y - g.Y);
        event.same_screen = 1;
        xcb_send_event(client_.Connection(), 0, target_, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
    }

    const testsupport::XClient& client_;
    xcb_window_t target_;
    // The same input on every run.
    std::mt19937 random_{3};  // NOLINT(cert-msc32-c,cert-msc51-cpp)
};

using Sender = void (Input::*)();
constexpr std::array<std::pair<const char*, Sender>, 7> kInputs = {{
    {"XTEST key", &Input::RealKey},
    {"XTEST pointer motion", &Input::RealMotion},
    {"XTEST click", &Input::RealClick},
    {"XTEST drag", &Input::RealDrag},
    {"sent key", &Input::SentKey},
    {"sent button", &Input::SentButton},
    {"sent motion", &Input::SentMotion},
}};

class Form1InputTest : public reliability::ManagedForm1Test {};

TEST_F(Form1InputTest, KeysAndPointerLeaveTheTrajectoryAndTheWindowAlone) {
    constexpr int kFrames = 200;
    const testsupport::XClient client(Server().Display());
    xcb_connection_t* c = client.Connection();
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
    ASSERT_TRUE(xtest != nullptr && xtest->present) << "the server has no XTEST";
    const xcb_atom_t caption = client.Atom("_NET_WM_NAME");

    testsupport::Form1Harness harness(*window_, *form_);
    xcb_window_t target = XCB_NONE;
    std::unique_ptr<Input> input;
    simulation::Bodies reference{};
    int frames = 0;               // made when the run ended
    bool synced = false;          // the window seen settled, and a round trip made since
    float width = 0, height = 0;  // of the drawing area, as the frame sees it
    const char* lastInput = "none";
    std::string shownCaption;  // as the server had it before the frame
    int captionChanges = 0;
    std::optional<std::chrono::steady_clock::time_point> loaded;
    harness.AfterLoad = [&] {
        if (!loaded) {  // a later Load would be a fault of its own
            loaded = std::chrono::steady_clock::now();
            reference = form_->Bodies;
        }
    };
    harness.BeforeFrame = [&](int frame) {
        if (frame == 0) {
            target = client.FindWindow("gravity", 5s).value_or(XCB_NONE);
            if (target == XCB_NONE) {
                ADD_FAILURE() << "no window with the class gravity";
                harness.Finish();
                return;
            }
            const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
            xcb_change_window_attributes(c, target, XCB_CW_EVENT_MASK, mask);
            input = std::make_unique<Input>(client, target);
        }
        // The server has acted on the caption of the frame before.
        testsupport::SyncWindow(*window_);
        const std::string shown = client.StringProperty(target, "_NET_WM_NAME");
        captionChanges += frame > 0 && shown != shownCaption ? 1 : 0;
        shownCaption = shown;
        width = static_cast<float>(form_->Picture1[0]->InnerWidth());
        height = static_cast<float>(form_->Picture1[0]->InnerHeight());
        if (frame >= kFrames) {
            // The input is over. The window is checked once it is on the
            // screen at the size the form has laid out, with every event
            // before that handled: a frame after the window was seen so.
            const testsupport::Geometry g = client.WindowGeometry(target);
            const bool settled = client.ShownWhole(target) && window_->ClientWidth() == g.Width &&
                                 window_->ClientHeight() == g.Height;
            if (!settled || !synced) {
                synced = settled;
                testsupport::SyncWindow(*window_);
                if (frame == 2 * kFrames) {
                    ADD_FAILURE() << "the window is not shown whole at the size laid out";
                    harness.Finish();
                }
                return;
            }
            // Only the timer makes frames, at most one every interval from
            // when the window was shown, after it was loaded.
            EXPECT_GE(std::chrono::steady_clock::now() - *loaded, frame * display::kFrameInterval);
            EXPECT_EQ(testsupport::WindowShowsSurface(testsupport::Capture(*window_),
                                                      testsupport::Capture(Front())),
                      "");
            frames = frame;
            harness.Finish();
            return;
        }
        const auto& [name, send] = kInputs.at(static_cast<std::size_t>(frame) % kInputs.size());
        ((*input).*send)();
        lastInput = name;
        client.Sync();  // the server has acted on it before the frame
    };
    harness.AfterFrame = [&](int frame) {
        simulation::AttractionPass(reference);
        simulation::MovePass(reference, width, height);
        if (!testsupport::Identical(form_->Bodies, reference)) {
            ADD_FAILURE() << "the bodies left their course in frame " << frame << ", after "
                          << lastInput;
            harness.Finish();
        }
    };
    EXPECT_EQ(RunForm(harness), "");
    EXPECT_GE(frames, kFrames) << "the run ended early, after " << lastInput;

    // The caption was set whenever its text changed, at most once a
    // refresh: every change seen before a frame, and the newest as the
    // window closed, was a caption set, and there were fewer than frames.
    testsupport::SyncWindow(*window_);  // its captions are set
    client.Sync();                      // and their notices have come in
    captionChanges += client.StringProperty(target, "_NET_WM_NAME") != shownCaption ? 1 : 0;
    int captions = 0;
    while (const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{
        xcb_poll_for_event(c), &std::free}) {
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            captions += notify->window == target && notify->atom == caption ? 1 : 0;
        }
    }
    EXPECT_GE(captions, captionChanges);
    EXPECT_LT(captions, frames);
    EXPECT_GT(captionChanges, 0);
    EXPECT_TRUE(std::regex_match(client.StringProperty(target, "_NET_WM_NAME"),
                                 std::regex("fps:[0-9]+\\.[0-9]")));
}

}  // namespace
