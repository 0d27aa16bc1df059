# Compiler settings for the project's own targets, gathered on one interface
# target that every target links.
add_library(gravity_options INTERFACE)

target_compile_options(gravity_options INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
  -Wcast-align -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
  # C++ only: the C sources (the calls into a library whose header only C
  # can read) go without them.
  "$<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor;-Wold-style-cast;-Woverloaded-virtual>"
  # Every floating-point operation is rounded as written: no fused
  # multiply-add, no fast-math, so the trajectory is the same at any -O.
  -ffp-contract=off -fno-fast-math)

# Fatal where the project chooses (its presets and CI), not in a packager's
# build: another compiler's release may warn where this one does not.
if(GRAVITY_WERROR)
  target_compile_options(gravity_options INTERFACE -Werror)
endif()

# Debian's usual hardening: PIE, full RELRO with immediate binding, the
# stack protector and fortified libc calls. Fortifying needs the optimiser,
# so only the optimised build types ask for it; a build without a type takes
# its optimisation and fortification from the packager's own flags.
set(GRAVITY_FORTIFIED_BUILD_TYPES Release RelWithDebInfo MinSizeRel)
list(JOIN GRAVITY_FORTIFIED_BUILD_TYPES "," fortified_build_types)
set(GRAVITY_FORTIFIED "$<CONFIG:${fortified_build_types}>")
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
target_compile_options(gravity_options INTERFACE
  -fstack-protector-strong -fstack-clash-protection -fcf-protection
  $<${GRAVITY_FORTIFIED}:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
target_link_options(gravity_options INTERFACE -Wl,-z,relro -Wl,-z,now -Wl,--as-needed)

if(GRAVITY_SANITIZE)
  target_compile_options(gravity_options INTERFACE
    -fsanitize=address,undefined,float-divide-by-zero -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  target_link_options(gravity_options INTERFACE
    -fsanitize=address,undefined,float-divide-by-zero -fno-sanitize-recover=all)
endif()
