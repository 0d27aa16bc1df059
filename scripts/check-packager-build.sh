#!/usr/bin/env bash
# Builds the committed sources as a distribution would, twice, and checks
# what a packager relies on:
#  - two copies of the sources at different paths, each built with the flags
#    of dpkg-buildflags (CMAKE_BUILD_TYPE=None) in a build tree beside it and
#    packaged with cpack, give byte-identical .deb files (SOURCE_DATE_EPOCH
#    left to its default, the date of the changelog's last entry). The first
#    is a git clone; the second has no .git and is built with no git on PATH,
#    as in a build chroot that unpacked a source tarball. dpkg's own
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

# path_without PATTERN DIRECTORY: links every program on PATH whose name
# does not match the pattern into the directory, which then stands in for
# PATH.
path_without() {
  local pattern=$1 directory=$2 entry program
  mkdir "$directory"
  IFS=: read -r -a directories <<<"$PATH"
  for entry in "${directories[@]}"; do
    for program in "$entry"/*; do
      if [[ ! ${program##*/} =~ ^($pattern)$ ]] && [ -x "$program" ] &&
         [ ! -e "$directory/${program##*/}" ]; then
        ln -s "$program" "$directory/${program##*/}"
      fi
    done
  done
}
no_git=$work/path-without-git
path_without 'git|git-.*' "$no_git"

# build SOURCES [git|no-git]: the committed sources there, as a clone or
# without .git, built and packaged; without git, with no git on PATH.
build() {
  local sources=$1 obj=$1.obj kind=$2
  echo "== $sources: $([ "$kind" = git ] && echo clone || echo "copy without .git, no git on PATH"):" \
       "configure with dpkg-buildflags, build, package"
  git clone --quiet "$repo" "$sources"
  git -C "$sources" checkout --quiet --detach "$head"
  if [ "$kind" = no-git ]; then
    rm -rf "$sources/.git"
  fi
  (
    cd "$sources"
    if [ "$kind" = no-git ]; then
      PATH=$no_git
      ! command -v git >/dev/null || { echo "git is still on PATH: $(command -v git)"; exit 1; }
    fi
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
build "$first" git
build "$second" no-git

name=gravity_$(sed -n 's/^project(gravity VERSION \([^ ]*\).*/\1/p' CMakeLists.txt)_$(dpkg --print-architecture).deb
echo "== comparing $name of the clone and of the copy without git"
[ -f "$first/deb/$name" ] && [ -f "$second/deb/$name" ] || fail "no $name in $first/deb or $second/deb"
if ! cmp "$first/deb/$name" "$second/deb/$name"; then
  dpkg-deb -R "$first/deb/$name" "$work/unpacked-a"
  dpkg-deb -R "$second/deb/$name" "$work/unpacked-b"
  diff -r "$work/unpacked-a" "$work/unpacked-b" || true
  fail "the clone and the copy without git give different packages"
fi
echo "identical: $(sha256sum "$first/deb/$name" | cut -d' ' -f1)"

echo "== the packager's build is fortified"
out=$(ctest --test-dir "$first.obj" -R '^hardening$' --output-on-failure -V 2>&1) || { echo "$out"; fail "hardening"; }
grep -q 'ok: fortified libc calls' <<<"$out" || { echo "$out"; fail "the hardening test did not check fortification"; }

echo "== ctest -L unit with no display server on PATH"
bare=$work/path-without-display-servers
path_without 'X|Xorg|Xvfb|Xwayland|Xephyr|Xnest|xvfb-run|weston.*|openbox.*|sway.*' "$bare"
ctest=$(command -v ctest)
PATH=$bare "$ctest" --test-dir "$first.obj" -L unit -j "$jobs" --output-on-failure --no-tests=error ||
  fail "ctest -L unit failed without display servers"
echo "check-packager-build: reproducible with and without git, fortified, and the unit tests pass without a display"
