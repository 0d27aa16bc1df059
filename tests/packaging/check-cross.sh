#!/usr/bin/env bash
# Configures and builds a probe with the project's compile and link options
# for arm64 with Debian's cross compiler, so that an option only some
# architectures take (-fcf-protection is x86's) cannot break the build on
# the others; and checks that the hardening arm64 takes is still asked for.
# Usage: check-cross.sh CMAKE PROBE_SOURCE_DIR BUILD_TYPE
set -euo pipefail
cmake=$1 probe=$2 type=${3:-}
compiler=aarch64-linux-gnu-g++

fail() { echo "FAIL: $*"; exit 1; }
command -v "$compiler" >/dev/null || fail "$compiler not found on PATH (Debian package g++-aarch64-linux-gnu)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "configuring the probe for arm64 with $compiler, build type '$type'"
"$cmake" -S "$probe" -B "$tmp" -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64 \
  -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE="$type" -DGRAVITY_WERROR=ON \
  >"$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log"; fail "the probe does not configure"; }
echo "building it"
"$cmake" --build "$tmp" --verbose >"$tmp/build.log" 2>&1 ||
  { cat "$tmp/build.log"; fail "$compiler rejects the project's options"; }
grep -E "$compiler" "$tmp/build.log"

described=$(file -b "$tmp/probe")
[[ $described == *"ARM aarch64"* ]] || fail "the probe is not an arm64 program: $described"
for option in -fstack-protector-strong -fstack-clash-protection -ffp-contract=off -Werror \
              -Wl,-z,relro -Wl,-z,now; do
  grep -qF -- " $option" "$tmp/build.log" || fail "the probe was built without $option"
done
echo "the project's options build an arm64 program"
