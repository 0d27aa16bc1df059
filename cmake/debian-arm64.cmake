# A cross build for arm64 on a Debian machine of another architecture, with
# Debian's cross compilers (g++-aarch64-linux-gnu) and the arm64 libraries
# installed beside the machine's own (dpkg --add-architecture arm64; see
# the README's "A cross build"):
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/debian-arm64.cmake
# The headers and libraries are found in the multiarch directories of
# arm64 (/usr/lib/aarch64-linux-gnu), by the compilers and by arm64's
# pkg-config; the programs the build runs are the build machine's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")
