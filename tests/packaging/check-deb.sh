#!/usr/bin/env bash
# Builds the Debian package from the build tree with cpack in a temporary
# directory and checks its control fields and the files it holds.
# Usage: check-deb.sh CPACK BUILD_DIR VERSION EXPECTED_FILES
set -euo pipefail
cpack=$1 build=$2 version=$3 expected=$4

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || fail "$tool not found (Debian packages dpkg-dev, file)"
done

echo "building the package: cpack -G DEB -B $tmp --config $build/CPackConfig.cmake"
"$cpack" -G DEB -B "$tmp" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack failed"; }

arch=$(dpkg --print-architecture)
deb=$tmp/gravity_${version}_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb") (Debian's file name) among: $(cd "$tmp" && ls ./*.deb 2>/dev/null)"

field() { dpkg-deb -f "$deb" "$1"; }
echo "checking Package, Version and Architecture"
[ "$(field Package)" = gravity ] || fail "Package is '$(field Package)', not gravity"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)', not $arch"

depends=$(field Depends)
echo "checking Depends: $depends"
# The package names alone, alternatives ("a | b") included, versions dropped.
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (:].*//')
for library in libc6 libstdc++6 libxcb1 libxcb-icccm4 libxcb-xrm0 \
               libwayland-client0 libdecor-0-0; do
  grep -qxF "$library" <<<"$names" || fail "Depends lacks $library: '$depends'"
done
# Reading pixels back is for the tests alone.
! grep -qxF libxcb-image0 <<<"$names" || fail "Depends has libxcb-image0, which only tests need"

echo "checking the packaged files against $(basename "$expected"), owned by root, with Debian's modes"
listing=$(dpkg-deb -c "$deb")
actual=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sort)
wanted=$(grep -v '^#' "$expected" | sed 's|^|./usr/|' | sort)
[ "$actual" = "$wanted" ] ||
  fail "packaged files differ from the expected ones (< expected, > packaged):"$'\n'"$(diff <(echo "$wanted") <(echo "$actual") | grep '^[<>]')"
wrong=$(awk '$2 != "root/root" ||
             ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
             ($6 == "./usr/bin/gravity" && $1 != "-rwxr-xr-x") ||
             ($1 !~ /^d/ && $6 != "./usr/bin/gravity" && $1 != "-rw-r--r--")' <<<"$listing")
[ -z "$wrong" ] || fail "entries with the wrong owner or mode:"$'\n'"$wrong"

echo "package $(basename "$deb") is complete"
