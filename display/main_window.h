// Form1, the program's only window: it owns the bodies, the two stacked
// drawing surfaces they are drawn on and the frame timer, and runs the frame.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "display/form1_icon.h"
#include "display/frame_rate.h"
#include "platform/clock.h"
#include "platform/number_format.h"
#include "platform/window_system.h"
#include "simulation/bodies.h"

namespace display {

// The window as designed, in twips (15 to the pixel at 96 dpi): a client
// area of 932 x 742 pixels when restored; it opens maximised.
inline constexpr std::string_view kInitialCaption = "Gravity ??? Tavik ???";
inline constexpr platform::WindowDesign kForm1Design{.Caption = kInitialCaption,
                                                     .ClientWidthTwips = 13980,
                                                     .ClientHeightTwips = 11130,
                                                     .Maximised = true,
                                                     .Class = "gravity",
                                                     .Icon = &kForm1Icon};

// Surface 0 as designed: at (40, 8) pixels, 889 x 721 outside the border.
inline constexpr platform::SurfaceDesign kPicture1Design{.LeftTwips = 600,
                                                         .TopTwips = 120,
                                                         .WidthTwips = 13335,
                                                         .HeightTwips = 10815,
                                                         .Background = platform::kBlack,
                                                         .Border = platform::BorderStyle::Sunken};

inline constexpr std::chrono::milliseconds kFrameInterval{10};

class Form1 final : public platform::EventHandler {
  public:
    // Creates surface 0 and the timer on the window; both, and surface 1,
    // belong to Form1 and must go before the window does.
    Form1(platform::Window& window, platform::Clock& clock, const platform::NumberFormat& format);

    void Load() override;
    void Resize() override;
    void Timer() override;

    void Stoss(int A, int B) { simulation::Stoss(Bodies, A, B); }

    simulation::Bodies Bodies{};
    int SecondInFront = 0;           // 1 while surface 1 is in front
    std::optional<double> LastTime;  // when the previous frame ended, in seconds
    std::array<std::unique_ptr<platform::Surface>, 2> Picture1;
    std::unique_ptr<platform::Timer> Timer1;

  private:
    void LayoutSurfaces();
    void FlipSurfaces();
    void DrawBodies(platform::Surface& surface, platform::Rgb colour);
    void ShowFrameRate();

    platform::Surface& Front() { return *Picture1[SecondInFront == 1 ? 1 : 0]; }
    float W() const { return static_cast<float>(Picture1[0]->InnerWidth()); }
    float H() const { return static_cast<float>(Picture1[0]->InnerHeight()); }

    platform::Window& window_;
    platform::Clock& clock_;
    const platform::NumberFormat& format_;
    CaptionBuffer caption_{};
};

}  // namespace display
