#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over every source file of
# the project's own, using the compile commands of a build directory; any
# report fails, and so does a clang-tidy that is missing or does not run.
# Usage: scripts/tidy.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
command -v clang-tidy >/dev/null || { echo "clang-tidy not found on PATH (Debian package clang-tidy)" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json; configure first" >&2; exit 2; }

mapfile -t files < <(git ls-files -- '*.cpp' 2>/dev/null || find simulation platform display app tests bench -name '*.cpp')
[ ${#files[@]} -gt 0 ] || { echo "no sources found" >&2; exit 2; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# xargs exits with 123 when some clang-tidy reported (its own status 1), and
# with 124 to 127 when one could not run or was killed.
status=0
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet >"$log" 2>&1 || status=$?
if grep -E '(warning|error):' "$log" | grep -v 'warnings generated' >/dev/null; then
  grep -E -A3 '(warning|error):' "$log" | grep -v 'warnings generated'
  echo "clang-tidy reported problems in the files above" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  cat "$log"
  echo "clang-tidy did not run through (xargs exit status $status)" >&2
  exit 1
fi
echo "clang-tidy: no reports in ${#files[@]} files"
