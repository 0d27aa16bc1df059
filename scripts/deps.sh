#!/usr/bin/env bash
# Installs the Debian packages that building, running or testing needs, and
# only those that are missing. Usage: scripts/deps.sh run|test|package
set -euo pipefail

build=(build-essential cmake ninja-build pkg-config libxcb1-dev libxcb-icccm4-dev libxcb-xrm-dev
       libwayland-dev libdecor-0-dev wayland-protocols libfcft-dev libpixman-1-dev)
# libdecor draws the title bar itself on compositors that draw none (weston,
# GNOME) through this plugin. The program's own title bar on Wayland writes
# its caption in the font fontconfig matches for sans-serif: DejaVu Sans
# makes sure there is one.
run=(libdecor-0-plugin-1-cairo fonts-dejavu-core)
package=(dpkg-dev file)  # cpack -G DEB: dpkg-shlibdeps, and file to find the binaries
test=(libgtest-dev libgmock-dev libbenchmark-dev xvfb openbox locales binutils
      clang clang-tidy clang-format desktop-file-utils appstream man-db dpkg-dev file
      libxml2-utils libxcb-xtest0-dev libxcb-image0-dev libxau-dev weston imagemagick sway grim
      "${run[@]}")

case "${1:-}" in
  run) wanted=("${build[@]}" "${run[@]}") ;;
  test) wanted=("${build[@]}" "${test[@]}") ;;
  package) wanted=("${build[@]}" "${package[@]}") ;;
  *) echo "usage: $0 run|test|package" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
