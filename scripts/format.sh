#!/usr/bin/env bash
# Checks that every C++ source and header of the project is formatted as
# .clang-format says; fails on any difference, and when clang-format is
# missing. Usage: scripts/format.sh   (clang-format -i FILE... reformats)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null ||
  { echo "clang-format not found on PATH (Debian package clang-format)" >&2; exit 1; }

mapfile -t files < <(git ls-files -- '*.cpp' '*.h' 2>/dev/null ||
                     find simulation platform display app tests bench packaging -name '*.cpp' -o -name '*.h')
[ ${#files[@]} -gt 0 ] || { echo "no sources found" >&2; exit 2; }
clang-format --dry-run -Werror "${files[@]}"
echo "clang-format: ${#files[@]} files formatted as .clang-format says"
