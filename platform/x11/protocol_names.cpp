// The core protocol's requests and errors by number.
#include "platform/x11/protocol_names.h"

#include <array>

namespace platform::x11 {
namespace {

// Opcodes 1 to 119 in order; 127 is NoOperation, and those between are unused.
constexpr std::array<const char*, 119> kRequests = {"CreateWindow",
                                                    "ChangeWindowAttributes",
                                                    "GetWindowAttributes",
                                                    "DestroyWindow",
                                                    "DestroySubwindows",
                                                    "ChangeSaveSet",
                                                    "ReparentWindow",
                                                    "MapWindow",
                                                    "MapSubwindows",
                                                    "UnmapWindow",
                                                    "UnmapSubwindows",
                                                    "ConfigureWindow",
                                                    "CirculateWindow",
                                                    "GetGeometry",
                                                    "QueryTree",
                                                    "InternAtom",
                                                    "GetAtomName",
                                                    "ChangeProperty",
                                                    "DeleteProperty",
                                                    "GetProperty",
                                                    "ListProperties",
                                                    "SetSelectionOwner",
                                                    "GetSelectionOwner",
                                                    "ConvertSelection",
                                                    "SendEvent",
                                                    "GrabPointer",
                                                    "UngrabPointer",
                                                    "GrabButton",
                                                    "UngrabButton",
                                                    "ChangeActivePointerGrab",
                                                    "GrabKeyboard",
                                                    "UngrabKeyboard",
                                                    "GrabKey",
                                                    "UngrabKey",
                                                    "AllowEvents",
                                                    "GrabServer",
                                                    "UngrabServer",
                                                    "QueryPointer",
                                                    "GetMotionEvents",
                                                    "TranslateCoordinates",
                                                    "WarpPointer",
                                                    "SetInputFocus",
                                                    "GetInputFocus",
                                                    "QueryKeymap",
                                                    "OpenFont",
                                                    "CloseFont",
                                                    "QueryFont",
                                                    "QueryTextExtents",
                                                    "ListFonts",
                                                    "ListFontsWithInfo",
                                                    "SetFontPath",
                                                    "GetFontPath",
                                                    "CreatePixmap",
                                                    "FreePixmap",
                                                    "CreateGC",
                                                    "ChangeGC",
                                                    "CopyGC",
                                                    "SetDashes",
                                                    "SetClipRectangles",
                                                    "FreeGC",
                                                    "ClearArea",
                                                    "CopyArea",
                                                    "CopyPlane",
                                                    "PolyPoint",
                                                    "PolyLine",
                                                    "PolySegment",
                                                    "PolyRectangle",
                                                    "PolyArc",
                                                    "FillPoly",
                                                    "PolyFillRectangle",
                                                    "PolyFillArc",
                                                    "PutImage",
                                                    "GetImage",
                                                    "PolyText8",
                                                    "PolyText16",
                                                    "ImageText8",
                                                    "ImageText16",
                                                    "CreateColormap",
                                                    "FreeColormap",
                                                    "CopyColormapAndFree",
                                                    "InstallColormap",
                                                    "UninstallColormap",
                                                    "ListInstalledColormaps",
                                                    "AllocColor",
                                                    "AllocNamedColor",
                                                    "AllocColorCells",
                                                    "AllocColorPlanes",
                                                    "FreeColors",
                                                    "StoreColors",
                                                    "StoreNamedColor",
                                                    "QueryColors",
                                                    "LookupColor",
                                                    "CreateCursor",
                                                    "CreateGlyphCursor",
                                                    "FreeCursor",
                                                    "RecolorCursor",
                                                    "QueryBestSize",
                                                    "QueryExtension",
                                                    "ListExtensions",
                                                    "ChangeKeyboardMapping",
                                                    "GetKeyboardMapping",
                                                    "ChangeKeyboardControl",
                                                    "GetKeyboardControl",
                                                    "Bell",
                                                    "ChangePointerControl",
                                                    "GetPointerControl",
                                                    "SetScreenSaver",
                                                    "GetScreenSaver",
                                                    "ChangeHosts",
                                                    "ListHosts",
                                                    "SetAccessControl",
                                                    "SetCloseDownMode",
                                                    "KillClient",
                                                    "RotateProperties",
                                                    "ForceScreenSaver",
                                                    "SetPointerMapping",
                                                    "GetPointerMapping",
                                                    "SetModifierMapping",
                                                    "GetModifierMapping"};
// Kept out of the table because an entry for it would sit at index 126, behind seven null entries
// for opcodes 120 to 126. The table therefore stays dense, and RequestName has to test for this
// value on its own.
constexpr std::uint8_t kNoOperation = 127;

// Codes 1 to 17 in order.
constexpr std::array<const char*, 17> kErrors = {
    "BadRequest", "BadValue",    "BadWindow",   "BadPixmap", "BadAtom",          "BadCursor",
    "BadFont",    "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",         "BadColor",
    "BadGC",      "BadIDChoice", "BadName",     "BadLength", "BadImplementation"};

}  // namespace

// Answers the one opcode beyond the table first, then looks the rest up by position. The result
// points to a string literal or is null, so it lasts as long as the program and the caller frees
// nothing. Test it for null before building a std::string from it or printing it with %s, since
// neither accepts a null pointer. Nothing is allocated and no state is kept, so calls may come in
// any order.
const char* RequestName(std::uint8_t opcode) {
    // Has to come before the table lookup: 127 is above the table's last opcode, 119, so the
    // bounds test below would turn it into nullptr.
    if (opcode == kNoOperation) {
        return "NoOperation";
    }
    // An opcode is one more than its index: 1 reads kRequests[0], "CreateWindow"; 68 reads
    // kRequests[67], "PolyArc"; 119 reads the last entry, index 118. The lower bound matters as
    // much as the upper one, because 0 - 1U wraps round to the largest unsigned value and would
    // index far outside the array. The conditional evaluates the subscript only when both tests
    // hold; 0, 120 to 126 and 128 to 255 give nullptr. As names are found by position alone, one
    // left out of the middle would shift all later ones, and the missing last entry would become a
    // null pointer without a compile error.
    return opcode >= 1 && opcode <= kRequests.size() ? kRequests[opcode - 1U] : nullptr;
}

// Takes the error_code of an X error, not its response_type, which is 0 for every error. Requests
// and errors are numbered separately, so the same number means different things here and in
// RequestName: 9 is "BadDrawable" as an error but "MapSubwindows" as a request. Both functions
// take a plain std::uint8_t, so the compiler does not notice when one is called with the other's
// number. The result has the same lifetime and the same need for a null test as RequestName's.
const char* ErrorName(std::uint8_t code) {
    // The core codes have no gap, so one range test is enough and no code needs a case of its own.
    // Code 11 reads kErrors[10], "BadAlloc", and 17 reads the last entry, index 16. Code 0 is
    // stopped by the first test before the subtraction could wrap, and 18 and up by the second.
    // Extension errors end there too: the server assigns their base codes at run time, so a fixed
    // table could not name them.
    return code >= 1 && code <= kErrors.size() ? kErrors[code - 1U] : nullptr;
}

}  // namespace platform::x11
