#!/usr/bin/env bash
# Builds and runs every test: the optimised build (-O2) and the unoptimised
# build under AddressSanitizer and UndefinedBehaviorSanitizer; then the
# program and the tests of its X connection's deadline alone under
# ThreadSanitizer (the one thread the program makes), a small build; then
# the tests of the program's behaviour again in an optimised build with
# clang, whose warnings and code differ from GCC's (the checks of the tools
# and the package, which do not depend on the compiler, run only once); then the
# packager's build of the last commit, twice, for a reproducible package and
# the tests that need no display (scripts/check-packager-build.sh).
# Every phase runs even when one before it failed, so that one run tells all
# that is wrong; a line for each phase closes the run, and the exit status is
# non-zero when any failed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

scripts/deps.sh test || exit 2
jobs=${JOBS:-$(nproc)}  # JOBS=N to share the machine
summary=()
failed=0
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# phase NAME COMMAND...: runs the command, its output shown and kept, and
# notes how it ended with ctest's closing line where it has one.
phase() {
  local name=$1 start=$SECONDS status log=$logs/${#summary[@]}.log
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  local result
  result=$(grep -E 'tests passed, [0-9]+ tests? failed out of' "$log" | tail -n 1)
  local line
  printf -v line '%-7s %-18s %5d s%s' "$([ "$status" -eq 0 ] && echo passed || echo FAILED)" \
    "$name" $((SECONDS - start)) "${result:+  $result}"
  summary+=("$line")
  [ "$status" -eq 0 ] || failed=$((failed + 1))
  return "$status"
}

build_preset() { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"; }

for preset in release sanitize tsan clang; do
  if phase "$preset build" build_preset "$preset"; then
    phase "$preset tests" ctest --preset "$preset" -j "$jobs"
  else
    summary+=("$(printf '%-7s %-18s %7s' FAILED "$preset tests" -)  not run: the build failed")
    failed=$((failed + 1))
  fi
done
phase "packager's build" scripts/check-packager-build.sh "$jobs"

echo
echo "== summary of scripts/test.sh ($((SECONDS / 60)) min)"
printf '%s\n' "${summary[@]}"
if [ "$failed" -gt 0 ]; then
  echo "test.sh: $failed of ${#summary[@]} phases failed"
  exit 1
fi
echo "test.sh: all ${#summary[@]} phases passed"
