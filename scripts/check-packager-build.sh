#!/usr/bin/env bash
# Builds the committed sources as a distribution would, twice, and checks
# what a packager relies on:
#  - two clean clones at different paths, each built with the flags of
#    dpkg-buildflags (CMAKE_BUILD_TYPE=None) in a build tree beside it and
#    packaged with cpack, give byte-identical .deb files (SOURCE_DATE_EPOCH
#    left to its default, the time of the last commit). dpkg's own
#    -ffile-prefix-map is turned off, so that the project's own keep the
#    paths of both trees out of the binary;
#  - that build is fortified (the hardening test checks fortified libc calls);
#  - its tests that need no display (ctest -L unit) pass with no display
#    server on PATH.
# Usage: scripts/check-packager-build.sh [JOBS]   (default: the number of CPUs)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
jobs=${1:-$(nproc)}

fail() { echo "check-packager-build: FAIL: $*" >&2; exit 1; }
for tool in git cmake ctest cpack ninja dpkg-buildflags dpkg-deb; do
  command -v "$tool" >/dev/null || fail "$tool not found on PATH (scripts/deps.sh test installs it)"
done
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  echo "note: uncommitted changes are not part of the check, which builds the last commit"
head=$(git rev-parse HEAD)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset SOURCE_DATE_EPOCH

build() {
  local sources=$1 obj=$1.obj
  echo "== $sources: clone, configure with dpkg-buildflags, build, package"
  git clone --quiet "$repo" "$sources"
  git -C "$sources" checkout --quiet --detach "$head"
  (
    cd "$sources"
    eval "$(DEB_BUILD_MAINT_OPTIONS=reproducible=-fixfilepath,-fixdebugpath dpkg-buildflags --export=sh)"
    log=$obj.log
    cmake -S . -B "$obj" -G Ninja -DCMAKE_BUILD_TYPE=None -DGRAVITY_BUILD_TESTS=ON >"$log" 2>&1 ||
      { cat "$log"; exit 1; }
    cmake --build "$obj" -j "$jobs" >>"$log" 2>&1 || { tail -n 50 "$log"; exit 1; }
    (cd "$obj" && cpack -G DEB -B "$sources/deb" >>"$log" 2>&1) || { tail -n 50 "$log"; exit 1; }
  ) || fail "the build in $sources failed"
}
first=$work/a
second=$work/build-path-of-another-length/b
build "$first"
build "$second"

name=gravity_$(sed -n 's/^project(gravity VERSION \([^ ]*\).*/\1/p' CMakeLists.txt)_$(dpkg --print-architecture).deb
echo "== comparing $name of the two clones"
[ -f "$first/deb/$name" ] && [ -f "$second/deb/$name" ] || fail "no $name in $first/deb or $second/deb"
if ! cmp "$first/deb/$name" "$second/deb/$name"; then
  dpkg-deb -R "$first/deb/$name" "$work/unpacked-a"
  dpkg-deb -R "$second/deb/$name" "$work/unpacked-b"
  diff -r "$work/unpacked-a" "$work/unpacked-b" || true
  fail "the two clones give different packages"
fi
echo "identical: $(sha256sum "$first/deb/$name" | cut -d' ' -f1)"

echo "== the packager's build is fortified"
out=$(ctest --test-dir "$first.obj" -R '^hardening$' --output-on-failure -V 2>&1) || { echo "$out"; fail "hardening"; }
grep -q 'ok: fortified libc calls' <<<"$out" || { echo "$out"; fail "the hardening test did not check fortification"; }

# Every program on PATH but the display servers, linked into a directory
# that stands in for PATH.
echo "== ctest -L unit with no display server on PATH"
bare=$work/bare-path
mkdir "$bare"
IFS=: read -r -a directories <<<"$PATH"
for directory in "${directories[@]}"; do
  for program in "$directory"/*; do
    entry=${program##*/}
    if [[ ! $entry =~ ^(X|Xorg|Xvfb|Xwayland|Xephyr|Xnest|xvfb-run|weston.*|openbox.*|sway.*)$ ]] &&
       [ -x "$program" ] && [ ! -e "$bare/$entry" ]; then
      ln -s "$program" "$bare/$entry"
    fi
  done
done
ctest=$(command -v ctest)
PATH=$bare "$ctest" --test-dir "$first.obj" -L unit -j "$jobs" --output-on-failure --no-tests=error ||
  fail "ctest -L unit failed without display servers"
echo "check-packager-build: reproducible, fortified, and the unit tests pass without a display"
