#!/usr/bin/env bash
# Runs the program for a long time under a hostile desktop, on a private Xvfb
# with openbox: the storm of the reliability tests (resizes from 1 x 1 to far
# beyond the screen, moves half off it, minimising and restoring, another
# window over it, the window manager stopped and started again), for as long
# as asked. Reports at intervals and at the end whether the program still
# runs, the frame rate its caption shows, its resident memory (after a warm-up,
# at the end and at most) and the X errors it reported; exits 0 when all of
# them stayed as they should. Not part of the tests.
#
# Usage: scripts/soak.sh [SECONDS [REPORT_EVERY_SECONDS [SEED]]]
#        (default 3600 s, a report every 60 s, a random seed)
# PRESET=sanitize soaks the build under AddressSanitizer and
# UndefinedBehaviorSanitizer instead of the optimised one, with the
# sanitizer's quarantine of freed memory turned off (unless ASAN_OPTIONS says
# otherwise): it holds up to 256 MiB and would show as steady growth.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${PRESET:-release}
scripts/deps.sh test
if ! pkg-config --exists xcb-xtest; then
  echo "soak: the reliability tests need libxcb-xtest0-dev (apt-get install libxcb-xtest0-dev)" >&2
  exit 2
fi
if [ "$preset" = sanitize ]; then
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=0:thread_local_quarantine_size_kb=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  # The leaks of the libraries that are not ours, as in the tests.
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target gravity storm_driver >/dev/null
exec "build/$preset/tests/reliability/storm_driver" "${1:-3600}" "${2:-60}" ${3:+"$3"}
