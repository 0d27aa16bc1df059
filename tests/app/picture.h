// Reading a capture of the program's window: the drawing area covers the
// client area inside a 2-pixel sunken border, black with white circles.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/window_system.h"
#include "tests/support/inspection.h"

namespace apptest {

inline constexpr int kBorder = 2;

// The five outlines of the scene (two of radius 28, three of 3 to 5 pixels)
// come to some 390 white pixels, fewer where they cross. More than this is
// circles left behind or a scene drawn twice.
inline constexpr int kMostInk = 600;

struct Rectangle {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // right and bottom exclusive
};

// What the inner area (inside the border) holds.
struct Ink {
    int White = 0;                      // pixels of ink
    int Stray = 0;                      // pixels neither black nor ink
    int Blobs = 0;                      // groups of ink touching each other, diagonals too
    Rectangle Bounds;                   // of the ink, in window coordinates
    std::vector<Rectangle> BlobBounds;  // of each group
    std::vector<int> BlobPixels;        // the pixels of each group, in the same order
};

// What counts as ink: white-ish, as the program draws; or lit, more than
// half white, for a compositor that samples the window a little off its
// pixels and blends each outline pixel with its neighbour.
enum class InkLevel { White, Lit };

Ink InkInside(const testsupport::Image& image, InkLevel level = InkLevel::White);

// Groups of ink smaller than the smallest body (6 pixels across) in a
// picture of this size: pixels left behind, or an outline broken up. A
// body at the edge of the inner area may be cut off, and does not count.
int Specks(const Ink& ink, int width, int height);

// Empty if every group of ink that is one body's outline is whole: as wide
// as tall, its box and its pixels exactly those of the outline the program
// draws for the body's diameter (a column lost or a row doubled, and it is
// not). Groups cut off at the edge of a picture of this size, and bodies
// that touch, are passed by. Otherwise the first broken outline.
std::string BrokenOutline(const Ink& ink, int width, int height);

// Empty if every group of white pixels in one picture lies within distance
// pixels of a group in the other, both ways: the same scene, give or take
// that much motion (circles that touch in one and not in the other count as
// one group or two alike). Otherwise the first group that has moved on.
std::string MovedBlob(const Ink& a, const Ink& b, int distance);

// Where the drawing area is on a screenshot: the first place, from the top
// left, where its border's outer ring (dark at the top and left) starts, and
// how far that ring runs right and down. Nothing when there is none.
std::optional<Rectangle> DrawingArea(const testsupport::Image& shot);
// The part of a screenshot inside a rectangle, as far as the screenshot goes.
testsupport::Image Part(const testsupport::Image& shot, const Rectangle& r);

// Empty if the outermost two rings of the image are darker at the top and
// left than at the bottom and right; otherwise what is wrong.
std::string SunkenBorderProblem(const testsupport::Image& image);

}  // namespace apptest
