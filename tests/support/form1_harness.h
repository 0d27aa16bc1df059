// Form1 in-process on its real window, with hooks around its events, and
// what a frame must leave on its surfaces and in its window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "display/main_window.h"
#include "platform/clock.h"
#include "platform/number_format.h"
#include "platform/window_system.h"
#include "tests/support/inspection.h"
#include "tests/support/window_fixture.h"

namespace testsupport {

// Runs Form1 with hooks before and after its events. The run ends at the
// tick after the given number of frames (none: no limit), or after Finish.
class Form1Harness final : public platform::EventHandler {
  public:
    Form1Harness(platform::Window& window, display::Form1& form, int frames = -1)
        : window_(window), form_(form), frames_(frames) {}

    std::function<void()> AfterLoad = [] {};
    std::function<void()> BeforeResize = [] {};
    std::function<void()> AfterResize = [] {};
    std::function<void(int)> BeforeFrame = [](int) {};
    std::function<void(int)> AfterFrame = [](int) {};
    void Finish() { finished_ = true; }

    void Load() override;
    void Resize() override;
    void Timer() override;

  private:
    platform::Window& window_;
    display::Form1& form_;
    int frames_;
    int frame_ = 0;
    bool finished_ = false;
};

// Form1 and its window, on the display that DISPLAY names.
class Form1Fixture {
  protected:
    void Open(platform::Clock& clock);
    void Close();

    // Runs the harness and returns what reached stderr (X errors would).
    std::string RunForm(Form1Harness& harness);
    // The five circles at the bodies' positions, drawn on a blank surface
    // laid out like the front one.
    Image Expected();
    platform::Surface& Front() { return *form_->Picture1[form_->SecondInFront == 1 ? 1 : 0]; }
    platform::Surface& Behind() { return *form_->Picture1[form_->SecondInFront == 1 ? 0 : 1]; }

    platform::SteadyClock clock_;
    const platform::NumberFormat format_{"."};
    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<display::Form1> form_;
};

bool AllBlack(const Image& image);

// "" when the window shows the surface's inner image inside the surface's
// 2-pixel border (the surface covers the client area), or else how many
// pixels differ, where, and the first of them.
std::string WindowShowsSurface(const Image& window, const Image& inner);

}  // namespace testsupport
