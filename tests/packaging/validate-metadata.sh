#!/usr/bin/env bash
# Validates the launcher entry, the AppStream metadata and the manual page in
# the source tree, and the icon the build wrote, with the tools that desktops
# and Debian use.
# Usage: validate-metadata.sh PACKAGING_SOURCE_DIR ICON_SVG
set -uo pipefail
dir=${1:?usage: $0 PACKAGING_SOURCE_DIR ICON_SVG}
svg=${2:?usage: $0 PACKAGING_SOURCE_DIR ICON_SVG}
id=io.github.gravity_animation.gravity
failed=0

fail() { echo "FAIL: $*"; failed=1; }
need() { command -v "$1" >/dev/null || { echo "FAIL: $1 not found (Debian package $2)"; exit 1; }; }
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need man man-db
need xmllint libxml2-utils

echo "checking $id.desktop with desktop-file-validate"
out=$(desktop-file-validate "$dir/$id.desktop" 2>&1)
[ $? -eq 0 ] && [ -z "$out" ] || fail "desktop-file-validate reported:"$'\n'"$out"

# Pedantic remarks do not change the exit status; any line naming an issue
# ("E:", "W:", "I:" or "P:" and its tag) fails the check all the same.
echo "checking $id.metainfo.xml with appstreamcli validate --pedantic --no-net"
out=$(appstreamcli validate --pedantic --no-net "$dir/$id.metainfo.xml" 2>&1)
status=$?
if [ $status -ne 0 ] || grep -Eq '^ *[EWIP]: ' <<<"$out"; then
  fail "appstreamcli validate (exit status $status) reported:"$'\n'"$out"
fi

echo "checking $id.svg is well-formed XML"
out=$(xmllint --noout "$svg" 2>&1) || fail "xmllint reported:"$'\n'"$out"

echo "checking gravity.6 renders without warnings"
out=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$dir/gravity.6" 2>&1 >/dev/null)
[ $? -eq 0 ] && [ -z "$out" ] || fail "man --warnings reported:"$'\n'"$out"

[ $failed -eq 0 ] && echo "all metadata valid"
exit $failed
