// The frame cycle of Form1: laying out, flipping and drawing on its two
// surfaces, and the frame rate in the caption.
#include "display/main_window.h"

#include "simulation/rounding.h"

namespace display {

Form1::Form1(platform::Window& window, platform::Clock& clock, const platform::NumberFormat& format)
    : window_(window), clock_(clock), format_(format) {
    Picture1[0] = window_.CreateSurface(kPicture1Design);
    Timer1 = window_.CreateTimer(kFrameInterval);
}

// Runs before the window is laid out, so the scene is built for the designed
// size of surface 0 and sits at the top left of the maximised window.
void Form1::Load() {
    simulation::BuildScene(Bodies, W(), H());
    Picture1[1] = window_.CopySurface(*Picture1[0]);
    Picture1[1]->SetVisible(true);
}

void Form1::Resize() { LayoutSurfaces(); }

// Both surfaces cover the client area; the bodies stay where they are and the
// edges follow from the next frame on.
void Form1::LayoutSurfaces() {
    for (const auto& surface : Picture1) {
        surface->SetBounds({0, 0, window_.ClientWidth(), window_.ClientHeight()});
    }
}

void Form1::Timer() {
    simulation::AttractionPass(Bodies);
    FlipSurfaces();
    simulation::MovePass(Bodies, W(), H());
    DrawBodies(Front(), platform::kWhite);
    ShowFrameRate();
}

// The surface behind comes to the front showing nothing, and the one that went
// behind has its circles erased while nobody sees it: the positions have not
// moved yet, so the black outlines cover the white ones pixel for pixel.
void Form1::FlipSurfaces() {
    const std::size_t front = SecondInFront == 0 ? 1 : 0;
    Picture1[front]->BringToFront();
    SecondInFront = static_cast<int>(front);
    DrawBodies(*Picture1[1 - front], platform::kBlack);
}

void Form1::DrawBodies(platform::Surface& surface, platform::Rgb colour) {
    for (const simulation::Body& body : Bodies) {
        surface.DrawCircle(simulation::ToSingle(body.X), simulation::ToSingle(body.Y),
                           simulation::ToSingle(body.Radius), colour);
    }
}

// The rate is measured between the ends of two frames. The clock is read
// again after the caption is set, so the time spent setting it is left out
// of the interval measured on the next frame.
void Form1::ShowFrameRate() {
    const double now = clock_.Seconds();
    const std::string_view text = FrameRateCaption(LastTime, now, format_, caption_);
    if (!text.empty()) {
        window_.SetCaption(text);
    }
    LastTime = clock_.Seconds();
}

}  // namespace display
