// The rectangles of the window that must be painted again: overlapping or
// touching ones are merged, and past a limit all of them become one, so
// keeping the list never allocates once it is made.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/wayland/rect.h"

namespace platform::wayland {

class DamageList {
  public:
    static constexpr std::size_t kCapacity = 64;  // rectangles before they are merged into one

    DamageList() { rects_.reserve(kCapacity); }

    void Add(Rect r) {
        if (r.Empty()) {
            return;
        }
        for (bool merged = true; merged;) {
            merged = false;
            for (auto it = rects_.begin(); it != rects_.end(); ++it) {
                if (it->Touches(r)) {
                    r = r.Union(*it);
                    rects_.erase(it);
                    merged = true;
                    break;
                }
            }
        }
        if (rects_.size() == kCapacity) {
            for (const Rect& d : rects_) {
                r = r.Union(d);
            }
            rects_.clear();
        }
        rects_.push_back(r);
    }
    void Add(const DamageList& other) {
        for (const Rect& r : other.rects_) {
            Add(r);
        }
    }
    void Clear() { rects_.clear(); }
    bool Empty() const { return rects_.empty(); }
    auto begin() const { return rects_.begin(); }
    auto end() const { return rects_.end(); }

  private:
    std::vector<Rect> rects_;
};

}  // namespace platform::wayland
