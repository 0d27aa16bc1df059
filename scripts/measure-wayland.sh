#!/usr/bin/env bash
# Measures the real program on Wayland: on a private headless weston (pixman
# renderer) with an output of each size asked for, the program maximised for
# a while; then its resident memory (VmRSS), with the part in its window
# buffers, in its title bar's buffers and on the heap, its CPU time per frame and
# its allocations per frame in its own code. CPU and allocations are counted
# after a warm-up, once the bodies have spread; the frames are the ticks of
# its timer, counted by a small library preloaded into it. Not part of the
# tests.
#
# Then, where sway is installed, on a private headless sway (pixman) of
# 3840 x 2160, whose window can be resized from outside: the resident memory
# of the program filling the output, and after its window was made floating
# and 960 x 540.
#
# Usage: scripts/measure-wayland.sh [PROGRAM [SIZE...]]
#        (default build/release/app/gravity, sizes 1920x1080 3840x2160)
# SECONDS_RUN (60) and SECONDS_WARM (10) set how long it runs and when
# counting starts.
# Needs weston and a C compiler, and the optimised build:
# cmake --preset release && cmake --build --preset release
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/release/app/gravity}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 3840x2160)
run=${SECONDS_RUN:-60}
warm=${SECONDS_WARM:-10}

. scripts/lib/children.sh
[ -x "$program" ] || fail "$program not found; build it first: cmake --preset release && cmake --build --preset release"
for tool in weston cc; do
  command -v "$tool" >/dev/null || fail "$tool not found"
done

work=$(mktemp -d)
# sway refuses to run as root: it runs as nobody, in a directory of its own.
sway_runtime=$(mktemp -d /tmp/gravity-measure-sway-XXXXXX)
scratch+=("$work" "$sway_runtime")

cc -O2 -shared -fPIC -o "$work/counter.so" scripts/measure-wayland-counter.c -ldl -lpthread


# The main thread's CPU time in clock ticks (utime + stime) and in
# nanoseconds; the counting thread of the preloaded library is left out.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/task/$1/stat"; }
cpu_ns() { awk '{ print $1 }' "/proc/$1/task/$1/schedstat"; }
counts() { tr -s ' ' <"$1" | sed 's/^ //'; }

# Resident memory by where it lies: the window buffers, the content's and
# the title bar's; the heap and anonymous memory (the surfaces' images, and
# the heap of every library); the program with the libraries it is linked
# with; and what those load at run time (fontconfig's caches, the fonts,
# the cursor theme).
linked=$(ldd "$program" | awk '{ print $1 }' | xargs -n 1 basename | tr '\n' ' ')
breakdown() {
  awk -v linked=" $linked " -v program="$(basename "$program")" '
    /^[0-9a-f]+-[0-9a-f]+ / {
      name = $6
      base = name
      sub(/.*\//, "", base)
      if (name ~ /gravity-window/) kind = "window buffers"
      else if (name == "" || name == "[heap]") kind = "heap and anonymous"
      else if (name ~ /^\[/ || base == program || index(linked, " " base " ") > 0) kind = "program and linked libraries"
      else kind = "loaded at run time"
      next
    }
    /^Rss:/ { kb[kind] += $2 }
    END { for (k in kb) printf "    %-30s %7.1f MiB\n", k, kb[k] / 1024 }
  ' "/proc/$1/smaps" | sort
}

for size in "${sizes[@]}"; do
  width=${size%x*}
  height=${size#*x}
  runtime=$work/runtime-$size
  mkdir -m 700 "$runtime"
  printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nanimation=none\nstartup-animation=none\n' \
    >"$runtime/weston.ini"
  XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY= DISPLAY= weston --backend=headless-backend.so \
    --use-pixman --socket=measure --config="$runtime/weston.ini" \
    --width="$width" --height="$height" >"$work/weston-$size.log" 2>&1 &
  pids+=($!)
  wait_for "weston at $size" test -S "$runtime/measure"

  counts_file=$work/counts-$size
  XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=measure LC_ALL=C GRAVITY_COUNTS=$counts_file \
    LD_PRELOAD=$work/counter.so "$program" >"$work/gravity-$size.log" 2>&1 &
  gravity=$!
  pids+=($gravity)
  started=$(date +%s.%N)
  wait_for "the first frame at $size" sh -c "[ -s '$counts_file' ] && [ \$(tr -s ' ' <'$counts_file' | sed 's/^ //' | cut -d' ' -f1) -gt 0 ]"

  sleep "$warm"
  alive "$gravity" gravity "$work/gravity-$size.log"
  read -r frames0 allocations0 own0 < <(counts "$counts_file")
  ticks0=$(cpu_ticks "$gravity")
  ns0=$(cpu_ns "$gravity")
  t0=$(date +%s.%N)

  sleep "$(awk -v s="$started" -v r="$run" -v n="$(date +%s.%N)" 'BEGIN { d = s + r - n; print (d > 0 ? d : 0) }')"
  alive "$gravity" gravity "$work/gravity-$size.log"
  read -r frames1 allocations1 own1 < <(counts "$counts_file")
  ticks1=$(cpu_ticks "$gravity")
  ns1=$(cpu_ns "$gravity")
  t1=$(date +%s.%N)
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$gravity/status")
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$gravity/status")
  parts=$(breakdown "$gravity")

  hz=$(getconf CLK_TCK)
  awk -v size="$size" -v run="$run" -v rss="$rss" -v hwm="$hwm" -v hz="$hz" \
    -v f0="$frames0" -v f1="$frames1" -v a0="$allocations0" -v a1="$allocations1" \
    -v o0="$own0" -v o1="$own1" -v c0="$ticks0" -v c1="$ticks1" -v n0="$ns0" -v n1="$ns1" \
    -v t0="$t0" -v t1="$t1" 'BEGIN {
      f = f1 - f0
      printf "%s after %d s: resident %.1f MiB (peak %.1f MiB)\n", size, run, rss / 1024, hwm / 1024
      printf "  from %.0f frames in %.1f s (%.1f frames/s):\n", f, t1 - t0, f / (t1 - t0)
      printf "  CPU per frame: %.1f us (utime+stime), %.1f us (schedstat)\n",
             (c1 - c0) / hz * 1e6 / f, (n1 - n0) / 1e3 / f
      printf "  allocations per frame: %.3f in the program'"'"'s own code (%d in all those frames), %.3f in all\n",
             (o1 - o0) / f, o1 - o0, (a1 - a0) / f
    }'
  echo "  resident, by where it lies:"
  echo "$parts"

  kill "$gravity" 2>/dev/null || true
  wait "$gravity" 2>/dev/null || true
  unset 'pids[${#pids[@]}-1]'
  kill "${pids[-1]}" 2>/dev/null || true
  wait "${pids[-1]}" 2>/dev/null || true
  unset 'pids[${#pids[@]}-1]'
done

command -v sway >/dev/null && command -v swaymsg >/dev/null || exit 0
[ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$sway_runtime"
printf 'output HEADLESS-1 resolution 3840x2160\ndefault_border none\nxwayland disable\n' \
  >"$sway_runtime/config"
chmod 644 "$sway_runtime/config"
as_nobody=()
[ "$(id -u)" -ne 0 ] || as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
"${as_nobody[@]}" env -i XDG_RUNTIME_DIR="$sway_runtime" HOME="$sway_runtime" \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$sway_runtime/config" >"$work/sway.log" 2>&1 &
pids+=($!)
wait_for "sway" sh -c "ls '$sway_runtime'/sway-ipc.*.sock"
export SWAYSOCK
SWAYSOCK=$(ls "$sway_runtime"/sway-ipc.*.sock)
socket=$(cd "$sway_runtime" && ls wayland-* | grep -v lock | head -n 1)

XDG_RUNTIME_DIR=$sway_runtime WAYLAND_DISPLAY=$socket LC_ALL=C "$program" >"$work/gravity-sway.log" 2>&1 &
gravity=$!
pids+=($gravity)
wait_for "the window on sway" sh -c "swaymsg -t get_tree | grep -q '\"pid\": $gravity,'"
sleep "$warm"
alive "$gravity" gravity "$work/gravity-sway.log"
before=$(awk '/^VmRSS:/ { print $2 }' "/proc/$gravity/status")
swaymsg "[pid=$gravity] floating enable" >/dev/null
wait_for "the window floating" sh -c "swaymsg -t get_tree | tr -d ' \n' | grep -q '\"floating_nodes\":\[{'"
resized() {
  swaymsg "[pid=$gravity] resize set 960 540" >/dev/null
  swaymsg -t get_tree | tr -d ' \n' | grep -q '"width":960,"height":540'
}
wait_for "the window at 960 x 540" resized
sleep 3 # the buffers of the old size released, and given back
alive "$gravity" gravity "$work/gravity-sway.log"
after=$(awk '/^VmRSS:/ { print $2 }' "/proc/$gravity/status")
awk -v b="$before" -v a="$after" 'BEGIN {
  printf "sway 3840x2160: resident %.1f MiB filling the output, %.1f MiB at 960 x 540\n", b / 1024, a / 1024
}'
