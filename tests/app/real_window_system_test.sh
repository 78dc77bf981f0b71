#!/usr/bin/env bash
# The real program on a real X server (Xvfb) with a window manager (openbox), driven as a user
# would with xdotool:
#   1. "varnok /encrypt FILE" on a 30 MB file shows its progress window, scrambles the file,
#      exits with 0 and leaves no window;
#   2. the main window maps with the title "Varnok", takes a file dragged onto its list from
#      another X client (XDND), works on it when Enter is pressed, and closes on Alt+F4.
# Starts and stops its own server on a free display number.
#   real_window_system_test.sh VARNOK DRAG_SOURCE
set -euo pipefail

varnok=$1
drag_source=$2
work=$(mktemp -d)
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Polls a command for up to $1 seconds.
wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# --- The session ------------------------------------------------------------------------------
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR
# A desktop session has a message bus, which Qt's platform integration talks to: the test gets a
# private one, as a user's session would have.
dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
  3>"$work/bus" 4>"$work/bus.pid" || fail "the session bus did not start"
pids+=("$(head -n1 "$work/bus.pid")")
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 20 xprop -root _NET_SUPPORTING_WM_CHECK || fail "openbox did not start"
wait_for 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
  fail "openbox did not start"
echo "display $DISPLAY with openbox"

visible_varnok_windows() { xdotool search --onlyvisible --classname '^varnok$' 2>/dev/null || true; }

# --- 1. /encrypt in the progress window --------------------------------------------------------
head -c 30000000 /dev/urandom >"$work/movie.mp4"
cp "$work/movie.mp4" "$work/original"
"$varnok" /encrypt "$work/movie.mp4" &
job=$!
seen=""
end=$((SECONDS + 60))
while kill -0 "$job" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
  seen=$(visible_varnok_windows)
  [ -n "$seen" ] && break
  sleep 0.05
done
[ -n "$seen" ] || fail "no progress window was seen"
xwininfo -id "$(echo "$seen" | head -n1)" | grep -q "Map State: IsViewable" ||
  fail "the progress window is not viewable"
echo "progress window $(echo "$seen" | head -n1) seen"
status=0
wait "$job" || status=$?
[ "$status" -eq 0 ] || fail "/encrypt exited with $status"
[ -e "$work/movie.mp4.vnv" ] || fail "no scrambled file"
[ ! -e "$work/movie.mp4" ] || fail "the original name is still there"
[ "$(stat -c %s "$work/movie.mp4.vnv")" -eq 30000032 ] || fail "the scrambled file has the wrong size"
cmp -s "$work/original" "$work/movie.mp4.vnv" && fail "the file was not changed"
[ -z "$(visible_varnok_windows)" ] || fail "a window is left after /encrypt"
echo "/encrypt: scrambled, exit 0, no window left"

# --- 2. The main window ------------------------------------------------------------------------
"$varnok" &
main=$!
pids+=($main)
wait_for 30 xdotool search --onlyvisible --name '^Varnok$' || fail "the main window did not map"
wid=$(xdotool search --onlyvisible --name '^Varnok$' | head -n1)
[ "$(xdotool getwindowname "$wid")" = "Varnok" ] || fail "the title is not Varnok"
eval "$(xdotool getwindowgeometry --shell "$wid")"
main_x=$X main_y=$Y main_w=$WIDTH main_h=$HEIGHT
echo "main window $wid at ${main_x},${main_y} ${main_w}x${main_h}"

head -c 21000000 /dev/urandom >"$work/dropped.bin"
"$drag_source" "$work/dropped.bin" &
pids+=($!)
wait_for 30 xdotool search --onlyvisible --name '^drag source$' || fail "the drag source did not map"
source_wid=$(xdotool search --onlyvisible --name '^drag source$' | head -n1)
# Beside the main window, where nothing covers either.
if [ $((main_x + main_w + 200)) -lt 1280 ]; then
  xdotool windowmove --sync "$source_wid" $((main_x + main_w + 20)) "$main_y"
else
  xdotool windowmove --sync "$source_wid" 20 $((main_y + main_h + 40))
fi
eval "$(xdotool getwindowgeometry --shell "$source_wid")"
from_x=$((X + WIDTH / 2)) from_y=$((Y + HEIGHT / 2))
# The list fills the window's middle: half its width, a little below half its height.
to_x=$((main_x + main_w / 2)) to_y=$((main_y + main_h * 47 / 100))

xdotool mousemove --sync "$from_x" "$from_y"
sleep 0.3
xdotool mousedown 1
sleep 0.3
for i in $(seq 1 20); do
  xdotool mousemove $((from_x + (to_x - from_x) * i / 20)) $((from_y + (to_y - from_y) * i / 20))
  sleep 0.05
done
sleep 0.5
xdotool mouseup 1
echo "dragged $work/dropped.bin onto the list"

# Enter starts the batch (scramble in place, the defaults): the dropped file gets its new name.
xdotool windowactivate --sync "$wid" || true
sleep 0.3
xdotool key --window "$wid" Return
wait_for 60 test -e "$work/dropped.bin.vnv" || fail "the dropped file was not worked on"
[ ! -e "$work/dropped.bin" ] || fail "the dropped file kept its name"
echo "the dragged file was listed and scrambled"

# Alt+F4 closes the window once the batch has ended (during a batch it is ignored).
end=$((SECONDS + 30))
while kill -0 "$main" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
  xdotool windowactivate --sync "$wid" 2>/dev/null || true
  xdotool key alt+F4
  sleep 0.5
done
kill -0 "$main" 2>/dev/null && fail "Alt+F4 did not close the main window"
status=0
wait "$main" || status=$?
[ "$status" -eq 0 ] || fail "the main window's process exited with $status"
echo "Alt+F4 closed the main window; exit 0"
echo "PASS"
