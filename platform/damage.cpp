// The damage list's merging and the ink records' bookkeeping.
#include "platform/damage.h"

#include <algorithm>

namespace platform {

void DamageList::Add(Rect r, const Rect& client) {
    r = r.Intersect(client).Intersect({0, 0, kMaxCoordinate, kMaxCoordinate});
    if (r.Empty()) {
        return;
    }
    // A merged rectangle can touch others that the parts did not: merge
    // until nothing touches.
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
    if (rects_.size() == kMaxDamage) {
        for (const Rect& d : rects_) {
            r = r.Union(d);
        }
        rects_.clear();
    }
    rects_.push_back(r);
}

void InkRecords::Remember(const Circle& shape, bool inBackground) {
    const auto known = std::find(shapes_.begin(), shapes_.end(), shape);
    if (inBackground) {
        if (known != shapes_.end()) {
            shapes_.erase(known);
        }
        return;
    }
    if (known != shapes_.end()) {
        return;
    }
    if (shapes_.size() == kMaxInkRecords) {
        unknown_ = true;  // from now on the surface may differ anywhere
        return;
    }
    shapes_.push_back(shape);
}

void InkRecords::KeepWithin(Size image) {
    const Rect bounds{0, 0, image.W, image.H};
    std::erase_if(shapes_, [&](const Circle& c) { return c.Bounds().Intersect(bounds).Empty(); });
}

}  // namespace platform
