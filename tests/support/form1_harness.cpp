// The hooks around Form1's events, the fixture that opens its window, and
// the checks of what a frame left on the surfaces and the window.
#include "tests/support/form1_harness.h"

#include <algorithm>

#include "tests/support/stderr_capture.h"

namespace testsupport {

void Form1Harness::Load() {
    form_.Load();
    AfterLoad();
}

void Form1Harness::Resize() {
    BeforeResize();
    form_.Resize();
    AfterResize();
}

// With frame_ at 0 and frames_ at 3, three ticks reach the form and the fourth closes the window.
// The flag is read again after BeforeFrame, so if it is set during that hook, the window closes in
// the same tick without another form_.Timer().
void Form1Harness::Timer() {
    if (frame_ == frames_) {
        finished_ = true;
    }
    if (!finished_) {
        BeforeFrame(frame_);
    }
    if (finished_) {
        window_.Close();
        return;
    }
    form_.Timer();
    AfterFrame(frame_);
    ++frame_;
}

void Form1Fixture::Open(platform::Clock& clock) {
    // The window's caption on the steady clock: a test's clock is Form1's alone.
    window_ = OpenWindow(display::kForm1Design);
    form_ = std::make_unique<display::Form1>(*window_, clock, format_);
}

// The form was built on *window_, so it is destroyed first, the reverse of the order in Open.
void Form1Fixture::Close() {
    form_.reset();
    window_.reset();
}

std::string Form1Fixture::RunForm(Form1Harness& harness) {
    StderrCapture errors;
    Run(*window_, harness);
    return errors.Release();
}

// Draws the bodies at their present positions on a copy, so the form's own Picture1[0] is left as
// it was. Needs an open window and form.
Image Form1Fixture::Expected() {
    const auto scratch = window_->CopySurface(*form_->Picture1[0]);
    for (const simulation::Body& b : form_->Bodies) {
        scratch->DrawCircle(static_cast<float>(b.X), static_cast<float>(b.Y),
                            static_cast<float>(b.Radius), platform::kWhite);
    }
    return Capture(*scratch);
}

// An image without pixels also counts as black, so the size has to be checked separately.
bool AllBlack(const Image& image) {
    return std::all_of(image.Pixels.begin(), image.Pixels.end(),
                       [](platform::Rgb c) { return c == platform::kBlack; });
}

// Returns an empty string on a match, otherwise a description for the test's message. An 885 x 717
// surface needs an 889 x 721 window; the border's own pixels are not compared.
std::string WindowShowsSurface(const Image& window, const Image& inner) {
    constexpr int kBorder = 2;
    if (window.Width != inner.Width + 2 * kBorder || window.Height != inner.Height + 2 * kBorder) {
        return "the window is " + std::to_string(window.Width) + "x" +
               std::to_string(window.Height) + ", the surface inside it " +
               std::to_string(inner.Width) + "x" + std::to_string(inner.Height);
    }
    const auto colour = [](platform::Rgb c) {
        return std::to_string(c.Red) + "/" + std::to_string(c.Green) + "/" + std::to_string(c.Blue);
    };
    std::string first;
    long differ = 0;
    // The box starts inside out, so the first differing pixel sets all four sides: a single one at
    // 3,4 gives (3,4)-(3,4), both corners included.
    int left = inner.Width, top = inner.Height, right = -1, bottom = -1;
    for (int y = 0; y < inner.Height; ++y) {
        for (int x = 0; x < inner.Width; ++x) {
            const platform::Rgb shown = window.At(x + kBorder, y + kBorder);
            const platform::Rgb drawn = inner.At(x, y);
            if (shown == drawn) {
                continue;
            }
            // The scan goes row by row, so the pixel described is the leftmost one in the topmost
            // row that differs.
            if (differ++ == 0) {
                first = "at " + std::to_string(x) + "," + std::to_string(y) + " the window shows " +
                        colour(shown) + ", the surface holds " + colour(drawn);
            }
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    if (differ == 0) {
        return "";
    }
    return std::to_string(differ) + " pixels differ, within (" + std::to_string(left) + "," +
           std::to_string(top) + ")-(" + std::to_string(right) + "," + std::to_string(bottom) +
           ") of the surface; " + first;
}

}  // namespace testsupport
