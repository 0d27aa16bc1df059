#!/usr/bin/env bash
# Builds and runs every test: the optimised build (-O2) and the unoptimised
# build under AddressSanitizer and UndefinedBehaviorSanitizer; then the tests
# of the program's behaviour again in an optimised build with clang, whose
# warnings and code differ from GCC's (the checks of the tools and the
# package, which do not depend on the compiler, run only once); then the
# packager's build of the last commit, twice, for a reproducible package and
# the tests that need no display (scripts/check-packager-build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
jobs=${JOBS:-$(nproc)}  # JOBS=N to share the machine
for preset in release sanitize clang; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done
echo "== packager's build"
scripts/check-packager-build.sh "$jobs"
