# Compiler settings for the project's own targets, gathered on one interface
# target that every target links. A probe project includes this file too, to
# try the options with another compiler (tests/packaging/cross_probe).
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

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

# The paths of the source and build trees are left out of what the compiler
# writes (debug information, __FILE__), in the project's code and in the code
# generated for it, so that the same sources give the same binary, and the
# same build id, wherever they are built. A build tree inside the source tree
# is named by the later option, which wins.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)

# Debian's usual hardening: PIE, full RELRO with immediate binding, the
# stack protector and fortified libc calls, each asked for only where the
# compiler and linker take it (-fcf-protection exists on x86 alone).
# Fortifying needs the optimiser, so only the optimised build types ask for
# it; a build without a type takes its optimisation and fortification from
# the packager's own flags (CPPFLAGS included: see the top-level
# CMakeLists.txt).
set(GRAVITY_FORTIFIED_BUILD_TYPES Release RelWithDebInfo MinSizeRel)
list(JOIN GRAVITY_FORTIFIED_BUILD_TYPES "," fortified_build_types)
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "GRAVITY_COMPILER_TAKES${flag}" takes)
  check_cxx_compiler_flag(${flag} ${takes})
  if(${takes})
    target_compile_options(gravity_options INTERFACE ${flag})
  endif()
endforeach()
target_compile_options(gravity_options INTERFACE
  $<$<CONFIG:${fortified_build_types}>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
foreach(flag -Wl,-z,relro -Wl,-z,now -Wl,--as-needed)
  string(MAKE_C_IDENTIFIER "GRAVITY_LINKER_TAKES${flag}" takes)
  check_linker_flag(CXX ${flag} ${takes})
  if(${takes})
    target_link_options(gravity_options INTERFACE ${flag})
  endif()
endforeach()

if(GRAVITY_SANITIZE)
  target_compile_options(gravity_options INTERFACE
    -fsanitize=address,undefined,float-divide-by-zero -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  target_link_options(gravity_options INTERFACE
    -fsanitize=address,undefined,float-divide-by-zero -fno-sanitize-recover=all)
endif()

# The one thread the program makes, the X connection's (platform/x11/connection.cpp).
if(GRAVITY_TSAN)
  target_compile_options(gravity_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(gravity_options INTERFACE -fsanitize=thread)
endif()
