#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over every source file of
# the project's own, using the compile commands of a build directory; any
# report fails. Usage: scripts/tidy.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json; configure first" >&2; exit 2; }

mapfile -t files < <(git ls-files -- '*.cpp' 2>/dev/null || find simulation platform display app tests bench -name '*.cpp')
[ ${#files[@]} -gt 0 ] || { echo "no sources found" >&2; exit 2; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet >"$log" 2>&1 || true
if grep -E '(warning|error):' "$log" | grep -v 'warnings generated' >/dev/null; then
  grep -E -A3 '(warning|error):' "$log" | grep -v 'warnings generated'
  echo "clang-tidy reported problems in the files above" >&2
  exit 1
fi
echo "clang-tidy: no reports in ${#files[@]} files"
