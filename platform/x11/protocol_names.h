// The names the X protocol gives its core requests and errors, as X's own
// tools print them, for messages and benchmarks. No xcb header is needed to
// use them.
#pragma once

#include <cstdint>

namespace platform::x11 {

// A core request by its major opcode ("PolyArc"); nullptr for an opcode that
// is not one (extensions have opcodes from 128 on).
const char* RequestName(std::uint8_t opcode);

// A core error by its code, as Xlib names it ("BadDrawable"); nullptr for a
// code that is not one (extensions have codes from 128 on).
const char* ErrorName(std::uint8_t code);

}  // namespace platform::x11
