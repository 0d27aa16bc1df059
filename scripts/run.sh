#!/usr/bin/env bash
# Builds the program (optimised) and starts it on the current display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run
cmake --preset release -DGRAVITY_BUILD_TESTS=OFF -DGRAVITY_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build --preset release --target gravity -j "$(nproc)"
exec build/release/app/gravity
