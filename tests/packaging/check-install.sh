#!/usr/bin/env bash
# Installs the build tree into a temporary directory with cmake --install and
# checks what lands there: exactly the expected files, each usable as a
# desktop expects it, all naming the same application ID and version.
# Usage: check-install.sh CMAKE BUILD_DIR VERSION EXPECTED_FILES
set -euo pipefail
cmake=$1 build=$2 version=$3 expected=$4
id=io.github.gravity_animation.gravity
prefix=/usr/local

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

echo "installing $build into DESTDIR=$tmp/destdir with prefix $prefix"
DESTDIR=$tmp/destdir "$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; fail "cmake --install failed"; }
root=$tmp/destdir$prefix

# Paths relative to DESTDIR, so that a file installed outside the prefix
# shows up as unexpected.
echo "checking the installed files against $(basename "$expected")"
actual=$(cd "$tmp/destdir" && find . ! -type d | sed 's|^\./|/|' | sort)
wanted=$(grep -v '^#' "$expected" | sed "s|^|$prefix/|" | sort)
[ "$actual" = "$wanted" ] ||
  fail "installed files differ from the expected ones (< expected, > installed):"$'\n'"$(diff <(echo "$wanted") <(echo "$actual") | grep '^[<>]')"

echo "checking games/gravity is an executable program"
[ -x "$root/games/gravity" ] || fail "games/gravity is not executable"

echo "checking the manual page and the changelog are valid gzip files"
for file in share/man/man6/gravity.6.gz share/doc/gravity/changelog.gz; do
  gzip -t "$root/$file" || fail "$file is not valid gzip"
done

echo "checking the launcher entry's icon is installed as SVG and as PNG at each of its sizes"
icon=$(sed -n 's/^Icon=//p' "$root/share/applications/$id.desktop")
[ -f "$root/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
  fail "Icon=$icon has no share/icons/hicolor/scalable/apps/$icon.svg"
for png in "$root"/share/icons/hicolor/*x*/apps/"$icon".png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  described=$(file -b "$png")
  [[ $described == "PNG image data, ${size/x/ x }, 8-bit/color RGBA"* ]] ||
    fail "share/icons/hicolor/$size/apps/$icon.png is not an RGBA PNG of $size: $described"
done

# validate-tree also finds the launcher entry that the metadata names.
echo "checking the installed tree with appstreamcli validate-tree --pedantic --no-net"
out=$(appstreamcli validate-tree --pedantic --no-net "$root" 2>&1) &&
  ! grep -Eq '^ *[EWIP]: ' <<<"$out" || fail "appstreamcli validate-tree reported:"$'\n'"$out"

echo "checking the metadata, the changelog and the manual page name version $version"
release=$(grep -o '<release version="[^"]*"' "$root/share/metainfo/$id.metainfo.xml" | head -n 1 | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "newest release in $id.metainfo.xml is '$release', the project is $version"
newest=$(gzip -dc "$root/share/doc/gravity/changelog.gz" | sed -n 1p)
[[ $newest == "gravity ($version) "* ]] || fail "the changelog's newest entry is not for gravity $version: $newest"
header=$(gzip -dc "$root/share/man/man6/gravity.6.gz" | sed -n '/^\.TH /p')
[[ $header == *"\"gravity $version\""* ]] || fail "the manual page's header does not name \"gravity $version\": $header"

echo "installation complete and consistent"
