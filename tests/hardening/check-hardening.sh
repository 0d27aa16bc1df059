#!/usr/bin/env bash
# Checks that a built program carries Debian's usual hardening: a
# position-independent executable, full RELRO with immediate binding, the
# stack protector and no executable stack; and, wherever the flags ask for
# fortified libc calls (they optimise and define _FORTIFY_SOURCE), that a
# probe built with the program's options has them.
# Usage: check-hardening.sh PROGRAM FORTIFY_PROBE
set -uo pipefail
program=$1
probe=$2
failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}

header=$(readelf --file-header --wide "$program")
segments=$(readelf --program-headers --wide "$program")
dynamic=$(readelf --dynamic --wide "$program")
symbols=$(readelf --dyn-syms --wide "$program")

check "position-independent executable" \
  grep -q 'Type:[[:space:]]*DYN' <<<"$header"
check "PIE flag in the dynamic section" \
  grep -Eq 'FLAGS_1.*PIE' <<<"$dynamic"
check "read-only relocations (RELRO)" \
  grep -q 'GNU_RELRO' <<<"$segments"
check "immediate binding (BIND_NOW), so RELRO is full" \
  grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic"
check "stack protector" \
  grep -q '__stack_chk_fail' <<<"$symbols"
asked=$("$probe")
if [ "$asked" = "fortify not asked" ]; then
  echo "not checked: fortified libc calls (the flags do not both optimise and define _FORTIFY_SOURCE)"
elif [ "$asked" != "fortify asked" ]; then
  check "the fortify probe tells what it was built for" false
else
  check "fortified libc calls (_FORTIFY_SOURCE)" \
    grep -q '__strncpy_chk' <<<"$(readelf --dyn-syms --wide "$probe")"
fi
check "no executable stack" \
  bash -c "grep GNU_STACK <<<\"\$0\" | grep -vq RWE" "$segments"

exit $((failures > 0))
