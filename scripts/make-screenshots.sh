#!/usr/bin/env bash
# Makes the pictures for the README from the real program: docs/screenshot.png
# (the whole screen with the maximised window) and docs/motion.gif (a few
# seconds of motion, scaled down), with the program on a virtual X server
# (Xvfb, 1280x800) under the openbox window manager, which draws the title bar
# with the frame-rate caption; and docs/screenshot-wayland.png, the program
# maximised on weston (1280x800, itself a window on another Xvfb, which gives
# it a keyboard, so that the window is the active one), under the program's
# own title bar.
#
# Needs the Debian packages xvfb, openbox, imagemagick, x11-utils, weston and
# xdotool, and the optimised build: cmake --preset release && cmake --build
# --preset release
set -euo pipefail
cd "$(dirname "$0")/.."

program=build/release/app/gravity
seconds=${GIF_SECONDS:-4}      # length of the animation
width=${GIF_WIDTH:-800}        # its width in pixels; the screen is 1280 wide

. scripts/lib/children.sh
[ -x "$program" ] || fail "$program not found; build it first: cmake --preset release && cmake --build --preset release"
for tool in Xvfb openbox import convert xprop xwininfo weston weston-screenshooter weston-debug xdotool; do
  command -v "$tool" >/dev/null ||
    fail "$tool not found; install xvfb openbox imagemagick x11-utils weston xdotool"
done

work=$(mktemp -d)
scratch+=("$work")

# Xvfb picks a free display itself and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for "Xvfb to start" test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"
unset WAYLAND_DISPLAY  # the pictures are of the program on X
echo "Xvfb on display $DISPLAY"

openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for "openbox to manage the screen" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

# The C locale writes the frame rate with a decimal point.
LC_ALL=C "$program" >"$work/gravity.log" 2>&1 &
pids+=($!)
gravity=$!
wait_for "the gravity window" sh -c 'xwininfo -root -tree | grep -q "(\"gravity\" \"Gravity\")"'
sleep 2 # the window maximised, the bodies on their way, the frame rate measured
alive "$gravity" "gravity" "$work/gravity.log"

mkdir -p docs
import -window root docs/screenshot.png
echo "docs/screenshot.png"

# Frames are taken as fast as import can; each is shown in the animation for
# as long as it took to take it, so the motion plays at its real speed.
frames=()
start=$(date +%s%N)
last=$start
end=$((start + seconds * 1000000000))
while [ "$last" -lt "$end" ]; do
  frame=$work/frame-$(printf %04d ${#frames[@]}).miff
  import -window root "$frame"
  now=$(date +%s%N)
  frames+=(-delay "$(((now - last + 5000000) / 10000000))" "$frame")
  last=$now
done
alive "$gravity" "gravity" "$work/gravity.log"
echo "$((${#frames[@]} / 3)) frames in $(((last - start) / 1000000)) ms"

convert "${frames[@]}" -resize "$width" +dither -colors 16 -layers Optimize -loop 0 docs/motion.gif
echo "docs/motion.gif ($(du -k docs/motion.gif | cut -f1) KiB)"

# On Wayland: weston with its debug protocol, which its screenshooter needs,
# as a window on an Xvfb of its own.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/wayland-display" 2>"$work/xvfb-wayland.log" &
pids+=($!)
wait_for "the second Xvfb to start" test -s "$work/wayland-display"
wayland_x=":$(cat "$work/wayland-display")"
runtime=$work/runtime
mkdir -m 700 "$runtime"
printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nanimation=none\nstartup-animation=none\n' \
  >"$work/weston.ini"
DISPLAY=$wayland_x XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --use-pixman \
  --socket=gravity-screenshot --config="$work/weston.ini" --debug --width=1280 --height=800 \
  >"$work/weston.log" 2>&1 &
pids+=($!)
weston=$!
wait_for "weston to start" test -S "$runtime/gravity-screenshot"
on_weston() { env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=gravity-screenshot "$@"; }
LC_ALL=C on_weston "$program" >"$work/gravity-wayland.log" 2>&1 &
pids+=($!)
gravity=$!
wait_for "the gravity window on weston" \
  sh -c "$(declare -f on_weston); runtime='$runtime'; on_weston weston-debug scene-graph | grep -q \"top-level window 'fps:\""
sleep 2 # as on X
alive "$gravity" "gravity on weston" "$work/gravity-wayland.log"
alive "$weston" "weston" "$work/weston.log"
# weston draws its pointer where X's is: in the corner, over the border.
DISPLAY=$wayland_x xdotool mousemove 1279 799
sleep 0.5
mkdir "$work/shots"
(cd "$work/shots" && on_weston weston-screenshooter)
mv "$work"/shots/*.png docs/screenshot-wayland.png
echo "docs/screenshot-wayland.png"
