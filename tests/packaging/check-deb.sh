#!/usr/bin/env bash
# Builds the Debian package from the build tree with cpack in a temporary
# directory, twice, and checks that both runs give the same bytes, its
# control fields, its dependencies against the libraries the program links,
# the files it holds, the stripped binary, and lintian's verdict.
# Usage: check-deb.sh CPACK BUILD_DIR VERSION EXPECTED_FILES
set -euo pipefail
cpack=$1 build=$2 version=$3 expected=$4

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in dpkg-deb dpkg-shlibdeps file readelf lintian; do
  command -v "$tool" >/dev/null || fail "$tool not found (Debian packages dpkg-dev, file, binutils, lintian)"
done

arch=$(dpkg --print-architecture)
name=gravity_${version}_$arch.deb
for run in first second; do
  echo "building the package ($run time): cpack -G DEB -B $tmp/$run --config $build/CPackConfig.cmake"
  "$cpack" -G DEB -B "$tmp/$run" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log"; fail "cpack failed"; }
  [ -f "$tmp/$run/$name" ] ||
    fail "no $name (Debian's file name) among: $(cd "$tmp/$run" && ls ./*.deb 2>/dev/null)"
done
deb=$tmp/first/$name

echo "checking that the second package has the same bytes as the first"
cmp "$deb" "$tmp/second/$name" ||
  fail "two packages of one build tree differ:"$'\n'"$(diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$tmp/second/$name"))"

field() { dpkg-deb -f "$deb" "$1"; }
echo "checking Package, Version, Architecture, Section, Maintainer and Homepage"
[ "$(field Package)" = gravity ] || fail "Package is '$(field Package)', not gravity"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)', not $arch"
# The manual page is in section 6 and the binary in /usr/games.
[ "$(field Section)" = games ] || fail "Section is '$(field Section)', not games"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
[[ $(field Homepage) == https://* ]] || fail "Homepage is '$(field Homepage)'"

dpkg-deb -x "$deb" "$tmp/root"
program=$tmp/root/usr/games/gravity
[ -f "$program" ] || fail "no /usr/games/gravity in the package"

depends=$(field Depends)
echo "checking Depends names the package of every library the program links: $depends"
# The package names alone, alternatives ("a | b") included, versions dropped.
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (:].*//')
mapfile -t needed < <(readelf --dynamic --wide "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ ${#needed[@]} -gt 0 ] || fail "the program links no library"
for library in "${needed[@]}"; do
  owners=$(dpkg -S "*/$library" 2>/dev/null | sed 's/[:,].*//' | sort -u)
  [ -n "$owners" ] || fail "no installed package holds $library"
  grep -qxFf <(echo "$owners") <<<"$names" || fail "Depends lacks $library's package ($owners): '$depends'"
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
             ($6 == "./usr/games/gravity" && $1 != "-rwxr-xr-x") ||
             ($1 !~ /^d/ && $6 != "./usr/games/gravity" && $1 != "-rw-r--r--")' <<<"$listing")
[ -z "$wrong" ] || fail "entries with the wrong owner or mode:"$'\n'"$wrong"

echo "checking the binary is stripped of its symbols, .comment and .note"
[[ $(file -b "$program") == *", stripped"* ]] || fail "the program is not stripped: $(file -b "$program")"
sections=$(readelf --section-headers --wide "$program" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\).*/\1/p')
unneeded=$(grep -xE '\.comment|\.note|\.debug_.*|\.symtab' <<<"$sections" || true)
[ -z "$unneeded" ] || fail "the program keeps sections a package drops: $unneeded"

# Errors and warnings fail; the remaining tags (I: information, P: pedantic)
# are shown. Lintian warns on stderr about running as root.
echo "checking the package with lintian --pedantic"
report=$(lintian --pedantic --info --display-info "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[ -z "$report" ] || echo "$report"
! grep -Eq '^[EW]: ' <<<"$report" || fail "lintian reports errors or warnings"

echo "package $name is complete, reproducible and clean"
