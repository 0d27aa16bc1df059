// The inspection functions, reaching the window system's own readers.
#include "platform/inspection.h"

namespace platform {
namespace {

// Window and Surface are unrelated to the inspectable classes, so the cast goes across through the
// object's real type. The pointer form yields null on a mismatch, which becomes an Error instead
// of std::bad_cast. The result refers to object itself.
template <class Inspectable, class Object>
const Inspectable& Inspect(const Object& object) {
    const auto* inspectable = dynamic_cast<const Inspectable*>(&object);
    if (inspectable == nullptr) {
        throw Error("this window system cannot be inspected");
    }
    return *inspectable;
}

}  // namespace

Image Capture(const Window& window) { return Inspect<InspectableWindow>(window).CaptureClient(); }

Image Capture(const Surface& surface) {
    return Inspect<InspectableSurface>(surface).CaptureInner();
}

RepaintStatistics LastRepaint(const Window& window) {
    return Inspect<InspectableWindow>(window).LastRepaintStatistics();
}

}  // namespace platform
