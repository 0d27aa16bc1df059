// The symbols on the title bar's buttons, drawn into the program's own
// pixels: a bar for minimise, a square for maximise, two overlapping squares
// for restore, a cross for close.
#pragma once

#include "platform/geometry.h"
#include "platform/wayland/images/pixel_span.h"
#include "platform/window_system.h"

namespace platform::wayland {

enum class Symbol { Minimise, Maximise, Restore, Close };

// Draws the symbol in the square box with strokes of the width (device
// pixels), in ink over the background the box already shows; the cross's
// diagonals are antialiased against that background.
void DrawSymbol(const PixelSpan& target, Symbol symbol, const Rect& box, int stroke, Rgb ink,
                Rgb background);

}  // namespace platform::wayland
