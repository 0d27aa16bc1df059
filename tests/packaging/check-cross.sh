#!/usr/bin/env bash
# A cross build for arm64 with Debian's cross compilers and the project's
# toolchain file (cmake/debian-arm64.cmake), so that the build works on the
# other architectures Debian builds it for: an option only some take
# (-fcf-protection is x86's) or a tool the build runs (the icon writer)
# cannot break it there.
#  - Where the arm64 libraries are installed (libfcft-dev:arm64 among them,
#    which Debian 12 cannot install beside the build machine's own: see the
#    README's "A cross build"): the whole program, built and packaged, and
#    the package is arm64's, with an arm64 program and its icons.
#  - Elsewhere: a probe built with the project's compile and link options.
# Either way the hardening arm64 takes must still be asked for.
# Usage: check-cross.sh CMAKE CPACK SOURCE_DIR PROBE_SOURCE_DIR BUILD_TYPE
set -euo pipefail
cmake=$1 cpack=$2 sources=$3 probe=$4 type=${5:-}
toolchain=$sources/cmake/debian-arm64.cmake
compiler=aarch64-linux-gnu-g++

fail() { echo "FAIL: $*"; exit 1; }
for tool in "$compiler" aarch64-linux-gnu-gcc file; do
  command -v "$tool" >/dev/null || fail "$tool not found on PATH (Debian packages g++-aarch64-linux-gnu, file)"
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if command -v aarch64-linux-gnu-pkg-config >/dev/null && aarch64-linux-gnu-pkg-config --exists fcft; then
  what="the program" project=$sources program=$tmp/app/gravity
  options=(-DGRAVITY_BUILD_TESTS=OFF -DGRAVITY_BUILD_BENCHMARKS=OFF)
else
  echo "note: the arm64 libraries are not installed (no fcft for aarch64-linux-gnu-pkg-config):" \
       "only the project's options are built for arm64"
  what="the probe" project=$probe program=$tmp/probe options=()
fi

echo "configuring $what for arm64 with $toolchain, build type '$type'"
"$cmake" -S "$project" -B "$tmp" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE="$type" -DGRAVITY_WERROR=ON "${options[@]}" \
  >"$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log"; fail "$what does not configure for arm64"; }
echo "building it"
"$cmake" --build "$tmp" --verbose >"$tmp/build.log" 2>&1 ||
  { tail -n 80 "$tmp/build.log"; fail "$what does not build for arm64"; }
echo "$(grep -c "$compiler" "$tmp/build.log") commands ran $compiler"

described=$(file -b "$program")
[[ $described == *"ARM aarch64"* ]] || fail "$program is not an arm64 program: $described"
for option in -fstack-protector-strong -fstack-clash-protection -ffp-contract=off -Werror \
              -Wl,-z,relro -Wl,-z,now; do
  grep -qF -- " $option" "$tmp/build.log" || fail "$what was built without $option"
done

if [ "$project" = "$sources" ]; then
  echo "packaging it"
  (cd "$tmp" && "$cpack" -G DEB -B "$tmp/deb" >"$tmp/cpack.log" 2>&1) ||
    { cat "$tmp/cpack.log"; fail "cpack failed"; }
  deb=$(find "$tmp/deb" -maxdepth 1 -name 'gravity_*_arm64.deb')
  [ -n "$deb" ] || fail "no gravity_*_arm64.deb among: $(ls "$tmp/deb")"
  [ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] ||
    fail "the package's Architecture is $(dpkg-deb -f "$deb" Architecture)"
  dpkg-deb -x "$deb" "$tmp/root"
  [[ $(file -b "$tmp/root/usr/games/gravity") == *"ARM aarch64"* ]] || fail "the packaged program is not arm64's"
  icons=$(find "$tmp/root/usr/share/icons" -name '*.png' | wc -l)
  [ "$icons" -gt 0 ] || fail "the package has no PNG icons"
  echo "$(basename "$deb"): arm64, with $icons PNG icons; Depends: $(dpkg-deb -f "$deb" Depends)"
  echo "the program builds and packages for arm64"
else
  echo "the project's options build an arm64 program"
fi
