#!/usr/bin/env bash
# Three "varnok /encrypt FILE" processes started together, as a file manager starts them for
# three selected files, on a real X server (Xvfb) with a window manager (openbox). Each job fails
# (its file is missing), so each shows its message box. The boxes must each name their file in
# their caption and lie apart: no two at the same place, each at least a caption's height below
# or above the others, all on the screen. A picture of the screen with the three boxes is saved
# as SCREENSHOT_DIR/real-window-boxes.png.
#   real_window_boxes_test.sh VARNOK WINDOW_SHOT SCREENSHOT_DIR
set -euo pipefail

varnok=$1
window_shot=$2
screenshot_dir=$3

source "$(dirname "$0")/x_session.sh"
start_message_bus
start_x_server
start_window_manager

names=(first.mkv second.mkv third.mkv)
jobs=()
for name in "${names[@]}"; do
  "$varnok" /encrypt "$work/$name" 2>"$work/$name.log" &
  jobs+=($!)
  pids+=($!)
done

# The message box of a job: the window titled with its file and job that is taller than the
# thin progress window of the same title.
box_of() {
  local name=$1 wid height
  for wid in $(xdotool search --onlyvisible --name "^Varnok - $name 변조하기\$" 2>/dev/null); do
    height=$(xwininfo -id "$wid" | awk '/^  Height:/ {print $2}')
    if [ "${height:-0}" -gt 40 ]; then
      echo "$wid"
      return 0
    fi
  done
  return 1
}
all_boxes_shown() {
  local name
  for name in "${names[@]}"; do box_of "$name" >/dev/null || return 1; done
}
wait_for 60 all_boxes_shown || fail "the three message boxes did not appear"

# Each box's place and size on the screen, as "x y width height".
declare -A place
for name in "${names[@]}"; do
  wid=$(box_of "$name")
  place[$name]=$(xwininfo -id "$wid" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
         /^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print x, y, w, h}')
  echo "box of $name at ${place[$name]}"
done

mkdir -p "$screenshot_dir"
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
"$window_shot" "$root" "$screenshot_dir/real-window-boxes.png" || fail "no picture of the screen"

screen_w=$(xwininfo -root | awk '/^  Width:/ {print $2}')
screen_h=$(xwininfo -root | awk '/^  Height:/ {print $2}')
caption=16  # the height of a line of caption text, at least
for a in "${names[@]}"; do
  read -r ax ay aw ah <<<"${place[$a]}"
  [ "$ax" -ge 0 ] && [ "$ay" -ge 0 ] && [ $((ax + aw)) -le "$screen_w" ] &&
    [ $((ay + ah)) -le "$screen_h" ] || fail "the box of $a (${place[$a]}) leaves the screen"
  for b in "${names[@]}"; do
    [ "$a" \< "$b" ] || continue
    read -r bx by _ _ <<<"${place[$b]}"
    dy=$((ay > by ? ay - by : by - ay))
    [ "$dy" -ge "$caption" ] ||
      fail "the boxes of $a (${place[$a]}) and $b (${place[$b]}) lie on one another"
  done
done

# Dismissed, each box lets its process end: Enter on a box still shown, until every job ended.
jobs_ended() {
  local pid
  for pid in "${jobs[@]}"; do ! kill -0 "$pid" 2>/dev/null || return 1; done
}
dismiss_a_box_until_jobs_ended() {
  local name wid
  for name in "${names[@]}"; do
    wid=$(box_of "$name") || continue
    xdotool windowactivate --sync "$wid" 2>/dev/null || true
    xdotool key Return 2>/dev/null || true
    break
  done
  jobs_ended
}
wait_for 60 dismiss_a_box_until_jobs_ended ||
  fail "a job's process did not end after its box was dismissed"
for pid in "${jobs[@]}"; do
  wait "$pid" || fail "a job's process exited with $?"
done
echo "PASS: three boxes apart, each naming its file"
