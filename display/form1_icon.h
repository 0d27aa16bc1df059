// The program's icon, which Form1's window carries and the desktop's launcher
// shows: the starting scene in small, a heavy pair close together and three
// light bodies around it, as white rings on a black rounded square.
#pragma once

#include <array>

#include "platform/icon.h"
#include "platform/window_system.h"

namespace display {

inline constexpr std::array<platform::IconRing, 5> kForm1IconRings = {{
    {44, 72, 19},  // the heavy pair
    {87, 60, 19},
    {29, 31, 7},  // the light bodies
    {99, 26, 6},
    {82, 102, 8},
}};

inline constexpr platform::IconArtwork kForm1Icon{
    .Canvas = 128,
    .Inset = 4,
    .Corner = 22,
    .Background = platform::kBlack,
    .Ink = platform::kWhite,
    .Stroke = 4,
    .Rings = kForm1IconRings,
};

}  // namespace display
