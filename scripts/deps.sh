#!/usr/bin/env bash
# Installs the Debian packages that building, running or testing needs, and
# only those that are missing. Usage: scripts/deps.sh run|check|test|package
#   run      build the program and run it
#   check    build it with its tests, run those that need no display
#            (ctest -L unit) and make the package, as in a distribution's
#            build chroot (the README's "A packager's build")
#   test     everything scripts/test.sh builds and runs: the display servers
#            (Xorg with its dummy driver for real refresh rates, and xrandr to
#            switch them), the tools of the checks, the benchmarks' library
#            and valgrind for their instruction counts
#   package  build the Debian package
set -euo pipefail

# libpng for the icon's PNGs, written at build time.
build=(build-essential cmake ninja-build pkg-config libxcb1-dev libxcb-icccm4-dev libxcb-xrm-dev
       libxcb-randr0-dev libwayland-dev wayland-protocols libfcft-dev libpixman-1-dev libpng-dev)
# The program's own title bar on Wayland, where the compositor draws none,
# writes its caption in the font fontconfig matches for sans-serif: DejaVu
# Sans makes sure there is one.
run=(fonts-dejavu-core)
# cpack -G DEB: dpkg-shlibdeps, and file to find the binaries; dpkg-dev's
# dpkg-parsechangelog for the package's date and dpkg-buildflags for a
# packager's flags.
package=(dpkg-dev file)
# The tests' own libraries (GoogleTest, reading back and driving X windows)
# and the locales the unit tests switch to.
check=(libgtest-dev libgmock-dev libxcb-xtest0-dev libxcb-image0-dev libxau-dev locales "${package[@]}")
# The cursor's size at a scale is checked against a theme with images of
# several sizes (Adwaita's), which a bare system does not have.
test=("${check[@]}" libbenchmark-dev xvfb openbox locales binutils git adwaita-icon-theme
      clang clang-tidy clang-format desktop-file-utils appstream man-db lintian
      g++-aarch64-linux-gnu libxml2-utils weston imagemagick sway grim strace kwin-wayland
      dbus-daemon xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils valgrind
      "${run[@]}")

case "${1:-}" in
  run) wanted=("${build[@]}" "${run[@]}") ;;
  check) wanted=("${build[@]}" "${check[@]}") ;;
  test) wanted=("${build[@]}" "${test[@]}") ;;
  package) wanted=("${build[@]}" "${package[@]}") ;;
  *) echo "usage: $0 run|check|test|package" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# apt and dpkg write hundreds of lines (dpkg's progress is not quieted by
# -qq): they go to a log, kept and named when a step fails, and the terminal
# gets one line a step.
log=$(mktemp "${TMPDIR:-/tmp}/gravity-deps.XXXXXX.log")
step() {
  local what=$1
  shift
  echo "deps.sh: $what"
  if ! "$@" >>"$log" 2>&1; then
    echo "deps.sh: failed while $what; what apt and dpkg said is in $log" >&2
    exit 1
  fi
}
step "updating the list of Debian packages" "${sudo[@]}" apt-get update
# Through env, as sudo resets the environment and would drop the variable.
step "installing ${#missing[@]} Debian packages and what they need: ${missing[*]}" \
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
rm -f "$log"
