#!/usr/bin/env bash
# Builds the program (optimised) and starts it on the current display. The
# build's output goes to a log, named when it fails; the terminal gets a
# line a step.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run
log=build/run-build.log
mkdir -p build
echo "run.sh: building gravity (build/release/app/gravity)"
if ! { cmake --preset release -DGRAVITY_BUILD_TESTS=OFF -DGRAVITY_BUILD_BENCHMARKS=OFF &&
       cmake --build --preset release --target gravity -j "$(nproc)"; } >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "run.sh: the build failed; its whole output is in $log" >&2
  exit 1
fi
# The program prints nothing while it runs: a line once it has opened its
# window, which it has when it still runs a second after starting (it says
# why and ends when it cannot; only a server that leaves it waiting for its
# 5-second deadline makes the line come first). From a watcher in the
# background, as the program takes this shell's place and with it the
# terminal's Ctrl+C.
program=$$
(sleep 1
 kill -0 "$program" 2>/dev/null &&
   echo "run.sh: gravity is running in its window; close the window (or press Ctrl+C here) to quit") &
exec build/release/app/gravity
