#!/usr/bin/env bash
# The main window on a small screen at a large scale (1366 x 768, QT_SCALE_FACTOR=1.5), where the
# window is as tall as the screen allows, on a real X server (Xvfb) with a window manager that
# draws title bars (openbox): once the window manager has framed it, the whole frame, title bar
# included, lies within the screen's work area. A picture of the screen is saved as
# SCREENSHOT_DIR/real-window-small-screen.png.
#   real_window_small_screen_test.sh VARNOK WINDOW_SHOT SCREENSHOT_DIR
set -euo pipefail

varnok=$1
window_shot=$2
screenshot_dir=$3

source "$(dirname "$0")/x_session.sh"
start_message_bus
start_x_server 1366x768
start_window_manager

QT_SCALE_FACTOR=1.5 "$varnok" >"$work/varnok.log" 2>&1 &
pids+=($!)

main_window() { xdotool search --onlyvisible --name '^Varnok$' 2>/dev/null | head -n1; }
framed() {
  local wid
  wid=$(main_window)
  [ -n "$wid" ] && xprop -id "$wid" _NET_FRAME_EXTENTS | grep -q '='
}
wait_for 60 framed || fail "the main window was not shown and framed: $(cat "$work/varnok.log")"
wid=$(main_window)

# The frame's place as "x y width height" and the first desktop's work area (the property holds
# one per desktop), as "x y width height".
frame_place() {
  local left right top bottom x y w h
  read -r left right top bottom < <(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r x y w h < <(xwininfo -id "$wid" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
         /^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print x, y, w, h}')
  echo $((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))
}
work_area() { xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{print $1, $2, $3, $4}'; }
frame_on_screen() {
  local fx fy fw fh ax ay aw ah
  read -r fx fy fw fh < <(frame_place)
  read -r ax ay aw ah < <(work_area)
  [ "$fx" -ge "$ax" ] && [ "$fy" -ge "$ay" ] && [ $((fx + fw)) -le $((ax + aw)) ] &&
    [ $((fy + fh)) -le $((ay + ah)) ]
}

# The program puts the frame in place once the window manager has drawn it.
settled=yes
wait_for 20 frame_on_screen || settled=no
echo "frame (x y width height): $(frame_place); work area: $(work_area)"

mkdir -p "$screenshot_dir"
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
"$window_shot" "$root" "$screenshot_dir/real-window-small-screen.png" || fail "no picture"
[ "$settled" = yes ] || fail "the window's frame leaves the screen's work area"
echo "PASS: the whole frame is on the screen"
