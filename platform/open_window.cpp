// Which window system the program's window opens on.
#include "platform/backends.h"

namespace platform {

std::unique_ptr<Window> OpenWindow(const WindowDesign& design) { return OpenX11Window(design); }

}  // namespace platform
