// What must be repainted and what has been drawn: the damage list of a window
// and the records of the shapes on a drawing surface. Pure, and allocation
// free once made, so that a frame costs no heap work.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/geometry.h"

namespace platform {

inline constexpr std::size_t kMaxDamage = 64;  // rectangles before they are merged into one
// Window coordinates stay in signed 16 bits, as X requests have them; kept on
// Wayland too, where no window is that large, so that damage is alike.
inline constexpr int kMaxCoordinate = 32767;
inline constexpr std::size_t kMaxInkRecords = 32;  // shapes remembered per surface

// The parts of a window to repaint, as rectangles that neither overlap nor
// touch: each costs one copy, and two that touch would cost two for one.
class DamageList {
  public:
    DamageList() { rects_.reserve(kMaxDamage); }

    // Adds r as far as it lies in the client area and in 16-bit coordinates.
    // Past kMaxDamage rectangles everything becomes one: a frame that damages
    // that much is cheaper repainted whole than piece by piece.
    void Add(Rect r, const Rect& client);
    void Clear() { rects_.clear(); }
    bool Empty() const { return rects_.empty(); }
    std::span<const Rect> Rects() const { return rects_; }

  private:
    std::vector<Rect> rects_;
};

// Where a surface is not background, as the bounding squares of the shapes
// drawn on it, unless Unknown: then it may differ from the background
// anywhere. Lets a flip of two surfaces repaint only where either has ink.
class InkRecords {
  public:
    InkRecords() { shapes_.reserve(kMaxInkRecords); }

    // A shape drawn in the background colour resets exactly its own pixels,
    // so its record goes; pixels of other shapes it crossed become
    // background too, and their records only overstate.
    void Remember(const Circle& shape, bool inBackground);
    // Nothing survives an image that was empty.
    void Clear() {
        shapes_.clear();
        unknown_ = false;
    }
    // Shapes cut off whole by an image of this size are gone; kept, their
    // records would pile up until the surface counted as different everywhere.
    void KeepWithin(Size image);

    bool Unknown() const { return unknown_; }
    std::span<const Circle> Shapes() const { return shapes_; }

  private:
    std::vector<Circle> shapes_;
    bool unknown_ = false;
};

}  // namespace platform
