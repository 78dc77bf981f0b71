#!/usr/bin/env bash
# The real program on a real X server (Xvfb) with a window manager (openbox) and the session's
# accessibility bus (at-spi2-core), driven as a user would with xdotool and read as a screen
# reader reads it (atspi_tree.py beside this script, over AT-SPI). The steps:
#   encrypt         "varnok /encrypt FILE" on a 30 MB file shows its progress window titled
#                   with the file and the job ("Varnok - movie.mp4 변조하기"), scrambles the
#                   file, exits with 0 and leaves no window;
#   main-window     the main window maps as a normal window titled "Varnok", takes a file
#                   dragged onto its list from another X client (XDND), works on it when Enter is
#                   pressed, and closes on Alt+F4;
#   spoken-names    every control of the idle main window has its spoken name;
#   spoken-batch    during a check batch (of files another program holds, so that it lasts) the
#                   button that reads "중지" is spoken as "중지" and the counter as its text
#                   "k / N"; after the batch the button is "닫기" again. A picture of the window
#                   during the batch is saved as SCREENSHOT_DIR/real-window-batch.png;
#   password-drop   a file dropped on the password field never becomes the password: the file
#                   then dropped on the list and started with Enter is scrambled with the empty
#                   password;
#   enter-on-help   Enter on the focused "도움말" opens the help window and leaves the listed
#                   file alone;
#   enter-on-close  Enter on the focused "닫기" closes the window and leaves the listed file
#                   alone.
# Each step has its own windows and files; a failing step prints "FAIL [step]: why" and the
# others still run. Exits with 1 when any step failed. Starts and stops its own server and buses.
#   real_window_system_test.sh VARNOK VARNOK_CLI DRAG_SOURCE WINDOW_SHOT SCREENSHOT_DIR
# VARNOK_REAL_WINDOW_STEPS="spoken-batch password-drop" runs only the steps named (also through
# ctest -R app.real_window_system -V).
set -euo pipefail

varnok=$1
varnok_cli=$2
drag_source=$3
window_shot=$4
screenshot_dir=$5
atspi_tree="$(cd "$(dirname "$0")" && pwd)/atspi_tree.py"
all_steps=(encrypt main-window spoken-names spoken-batch password-drop enter-on-help
           enter-on-close)
steps=(${VARNOK_REAL_WINDOW_STEPS:-${all_steps[*]}})
for name in "${steps[@]}"; do
  [[ " ${all_steps[*]} " == *" $name "* ]] || { echo "unknown step $name" >&2; exit 2; }
done

source "$(dirname "$0")/x_session.sh"

step=session
fail() {
  echo "FAIL [$step]: $*" >&2
  exit 1
}

# --- The session ------------------------------------------------------------------------------
start_message_bus
start_x_server
start_window_manager
# The accessibility bus with accessibility switched on, as a desktop with a screen reader has
# it: Qt then puts every window's tree on that bus.
/usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 >"$work/at-spi.log" 2>&1 &
pids+=($!)
# Asked before the launcher has taken its name, the session bus would start another one of its
# own (without --a11y=1): the name is awaited with a call that starts nothing.
a11y_bus_named() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q "boolean true"
}
wait_for 30 a11y_bus_named || fail "the accessibility bus did not start: $(cat "$work/at-spi.log")"
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Get string:org.a11y.Status string:IsEnabled |
  grep -q "boolean true" || fail "accessibility is not switched on"
echo "accessibility bus on"

# --- Helpers for the steps --------------------------------------------------------------------
# Processes a step started; stopped when the step ends, whatever its outcome.
step_pids=()
stop_step_processes() {
  for pid in "${step_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${step_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}

visible_varnok_windows() { xdotool search --onlyvisible --classname '^varnok$' 2>/dev/null || true; }
no_varnok_window() { [ -z "$(visible_varnok_windows)" ]; }
# The first visible window of the process $1 whose title matches $2; fails when there is none.
window_of() {
  xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n1 | grep .
}

# The absolute position and size of window $1: sets X, Y, WIDTH, HEIGHT.
window_rect() {
  local info
  info=$(xwininfo -id "$1") || return 1
  X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

# Starts the main window: sets main (the process) and wid (its window).
start_main_window() {
  "$varnok" &
  main=$!
  step_pids+=("$main")
  wait_for 30 window_of "$main" '^Varnok$' || fail "the main window did not map"
  wid=$(window_of "$main" '^Varnok$')
}

# The accessibility tree of the main window's process, read once into $tree (one line per
# object, see atspi_tree.py); fails when the process is not on the bus.
read_tree() { tree=$("$atspi_tree" tree "$main" 2>/dev/null); }

# Whether $tree holds an object of role $1 named $2 (both extended regular expressions); further
# words (rows=N, checked, focused, disabled) must all follow on its line.
tree_has() {
  local line
  line=$(grep -E "^ *$1 name=\"$2\"( |\$)" <<<"$tree") || return 1
  shift 2
  local state
  for state in "$@"; do grep -q " $state\\b" <<<"$line" || return 1; done
}

# Reads the tree until `tree_has ARGS...` holds, for up to $1 seconds.
wait_tree() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until read_tree && tree_has "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# The names of the objects of role $1 in $tree, comma-separated.
names_in_tree() {
  grep -E "^ *$1 name=" <<<"$tree" | sed -E 's/^ *[^"]*name="([^"]*)".*/\1/' | paste -sd, - ||
    true
}

# The centre of the object of role $1 named $2 on the screen: sets at_x, at_y.
centre_of() {
  local rect x y w h
  rect=$("$atspi_tree" extents "$main" "$1" "$2" 2>/dev/null) || fail "no $1 \"$2\" on the bus"
  read -r x y w h <<<"$rect"
  at_x=$((x + w / 2)) at_y=$((y + h / 2))
}

click_on() {
  centre_of "$1" "$2"
  xdotool mousemove --sync "$at_x" "$at_y" click 1
}

# Starts a drag source holding the files $@ and puts it beside the main window, where nothing
# covers either: sets source_wid, drags (how many it has made) and from_x, from_y (its middle).
start_drag_source() {
  "$drag_source" "$@" &
  local source=$!
  step_pids+=("$source")
  wait_for 30 window_of "$source" '^drag source$' || fail "the drag source did not map"
  source_wid=$(window_of "$source" '^drag source$')
  drags=0
  window_rect "$wid"
  if [ $((X + WIDTH + 200)) -lt 1280 ]; then
    xdotool windowmove --sync "$source_wid" $((X + WIDTH + 20)) "$Y"
  else
    xdotool windowmove --sync "$source_wid" 20 $((Y + HEIGHT + 40))
  fi
  window_rect "$source_wid"
  from_x=$((X + WIDTH / 2)) from_y=$((Y + HEIGHT / 2))
}

# Whether the drag source's drag number $drags has ended.
drag_ended() { xdotool getwindowname "$source_wid" | grep -Eq "^drag source: drag $drags "; }

# Whether the target under the pointer has told the drag source that it takes the drop.
drop_taken() { xdotool getwindowname "$source_wid" | grep -q ": taken$"; }

# Drags from the drag source to ($1, $2) and drops there, and waits for the drag to end on the
# source's side (its title), so that the pointer is free again: sets drag_outcome ("copied":
# the target took the drop, or "ignored"). The pauses pace the pointer like a hand, so that each
# motion reaches both programs. With $3 "taken" it lets go only once the target has said that it
# takes the drop, moving the pointer a pixel now and then as a hand would (on a busy machine the
# target may answer late, or miss a motion).
drag_to() {
  local to_x=$1 to_y=$2 expect=${3:-}
  xdotool mousemove --sync "$from_x" "$from_y"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  for i in $(seq 1 20); do
    xdotool mousemove $((from_x + (to_x - from_x) * i / 20)) $((from_y + (to_y - from_y) * i / 20))
    sleep 0.05
  done
  if [ "$expect" = taken ]; then
    local nudge
    for nudge in $(seq 1 300); do
      wait_for 1 drop_taken && break
      xdotool mousemove $((to_x + nudge % 2)) "$to_y"
    done
  else
    sleep 0.5
  fi
  xdotool mouseup 1
  drags=$((drags + 1))
  wait_for 60 drag_ended || fail "drag $drags did not end: $(xdotool getwindowname "$source_wid")"
  drag_outcome=$(xdotool getwindowname "$source_wid" | sed 's/.* //')
}

# The focused object's line in $tree, without its indentation.
focused_line() { grep -E ' focused( |$)' <<<"$tree" | sed 's/^ *//' || true; }

# Presses Tab until the object of role $1 named $2 has the focus, each press waiting for the
# focus to move; at most one round of the window's tab stops.
tab_to() {
  read_tree || fail "the main window is not on the accessibility bus"
  local before
  for _ in $(seq 1 12); do
    tree_has "$1" "$2" focused && return 0
    before=$(focused_line)
    xdotool key Tab
    local end=$((SECONDS + 20))
    until read_tree && [ "$(focused_line)" != "$before" ]; do
      [ "$SECONDS" -lt "$end" ] || fail "Tab did not move the focus from ${before:-nothing}"
      sleep 0.1
    done
    echo "Tab: focus on $(focused_line)"
  done
  fail "Tab never reached $1 \"$2\""
}

# A file at least as large as a scramble needs, and a copy to compare it with.
make_work_file() {
  head -c 21000000 /dev/urandom >"$1"
  cp "$1" "$1.original"
}

# A main window with the file $1 dropped onto its list, and the focus put into the password
# field by a click.
main_window_with_file() {
  start_main_window
  wait_tree 30 "dialog" "Varnok" || fail "the main window is not on the accessibility bus"
  start_drag_source "$1"
  centre_of table "작업 파일"
  drag_to "$at_x" "$at_y" taken
  wait_tree 30 table "작업 파일" rows=1 ||
    fail "the file dragged onto the list was not listed: $(grep table <<<"$tree")"
  click_on "password text" "비밀번호"
  wait_tree 20 "password text" "비밀번호" focused ||
    fail "a click did not put the focus into the password field"
}

# --- 1. /encrypt in the progress window --------------------------------------------------------
step_encrypt() {
  head -c 30000000 /dev/urandom >"$work/movie.mp4"
  cp "$work/movie.mp4" "$work/original"
  "$varnok" /encrypt "$work/movie.mp4" &
  local job=$!
  step_pids+=("$job")
  local seen="" end=$((SECONDS + 60))
  while kill -0 "$job" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
    seen=$(visible_varnok_windows)
    [ -n "$seen" ] && break
    sleep 0.05
  done
  [ -n "$seen" ] || fail "no progress window was seen"
  xwininfo -id "$(echo "$seen" | head -n1)" | grep -q "Map State: IsViewable" ||
    fail "the progress window is not viewable"
  echo "progress window $(echo "$seen" | head -n1) seen"
  local title
  title=$(xdotool getwindowname "$(echo "$seen" | head -n1)")
  [ "$title" = "Varnok - movie.mp4 변조하기" ] || fail "the progress window is titled '$title'"
  local status=0
  wait "$job" || status=$?
  [ "$status" -eq 0 ] || fail "/encrypt exited with $status"
  [ -e "$work/movie.mp4.vnv" ] || fail "no scrambled file"
  [ ! -e "$work/movie.mp4" ] || fail "the original name is still there"
  [ "$(stat -c %s "$work/movie.mp4.vnv")" -eq 30000032 ] ||
    fail "the scrambled file has the wrong size"
  cmp -s "$work/original" "$work/movie.mp4.vnv" && fail "the file was not changed"
  [ -z "$(visible_varnok_windows)" ] || fail "a window is left after /encrypt"
  echo "/encrypt: scrambled, exit 0, no window left"
}

# --- 2. The main window ------------------------------------------------------------------------
step_main_window() {
  start_main_window
  [ "$(xdotool getwindowname "$wid")" = "Varnok" ] || fail "the title is not Varnok"
  # A program's main window is a normal window for the window manager, not a dialog.
  xprop -id "$wid" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_NORMAL$' ||
    fail "the main window is not a normal window: $(xprop -id "$wid" _NET_WM_WINDOW_TYPE)"
  window_rect "$wid"
  echo "main window $wid at ${X},${Y} ${WIDTH}x${HEIGHT}"
  # The list fills the window's middle: half its width, a little below half its height.
  local to_x=$((X + WIDTH / 2)) to_y=$((Y + HEIGHT * 47 / 100))

  head -c 21000000 /dev/urandom >"$work/dropped.bin"
  start_drag_source "$work/dropped.bin"
  drag_to "$to_x" "$to_y" taken
  echo "dragged $work/dropped.bin onto the list: $drag_outcome"

  # Enter starts the batch (scramble in place, the defaults): the dropped file gets its new name.
  xdotool windowactivate --sync "$wid" || true
  sleep 0.3
  xdotool key --window "$wid" Return
  wait_for 60 test -e "$work/dropped.bin.vnv" || fail "the dropped file was not worked on"
  [ ! -e "$work/dropped.bin" ] || fail "the dropped file kept its name"
  echo "the dragged file was listed and scrambled"

  # Alt+F4 closes the window once the batch has ended (during a batch it is ignored).
  close_with_alt_f4 "$main" "$wid"
  echo "Alt+F4 closed the main window; exit 0"
}

# --- 3. What a screen reader hears of the idle main window -------------------------------------
step_spoken_names() {
  start_main_window
  wait_tree 30 dialog "Varnok" || fail "the main window is not on the accessibility bus"
  echo "$tree"
  local missing=()
  local expected=(
    "password text|비밀번호"
    "radio button|변조하기" "radio button|복원하기" "radio button|검사하기"
    "radio button|원본 덮어쓰기" "radio button|같은 폴더에 출력하기"
    "push button|시작" "push button|닫기" "push button|도움말" "push button|전체"
    "push button|성공한 것만"
    "table|작업 파일" "text|출력 경로")
  for object in "${expected[@]}"; do
    tree_has "${object%%|*}" "${object#*|}" || missing+=("${object%%|*} \"${object#*|}\"")
  done
  [ ${#missing[@]} -eq 0 ] || fail "not spoken by their names: ${missing[*]}"
  echo "every control is spoken by its name"
}

# --- 4. What a screen reader hears during a batch ----------------------------------------------
# Holds a write lock on the file $1 (on every hard link of it) until killed, as another
# program's job would: a check of it then gives up only after its open attempts, 100 ms apart.
# Sets holder.
hold_lock() {
  /usr/bin/python3 -c '
import fcntl, signal, sys
held = open(sys.argv[1], "r+")
fcntl.lockf(held, fcntl.LOCK_EX)
print("locked", flush=True)
signal.pause()' "$1" >"$work/lock.out" &
  holder=$!
  step_pids+=("$holder")
  wait_for 20 grep -q locked "$work/lock.out" || fail "could not lock $1"
}

step_spoken_batch() {
  # A check batch of names of one file that another program holds: each row takes the open
  # attempts' waits, so the batch lasts as long as the lock is held (a minute at the most) and
  # ends soon after it is let go, whatever the machine's speed.
  local count=300
  mkdir "$work/held"
  printf 'x' >"$work/held/f001"
  for i in $(seq -w 2 $count); do ln "$work/held/f001" "$work/held/f$i"; done
  hold_lock "$work/held/f001"

  start_main_window
  wait_tree 30 "radio button" "검사하기" || fail "the main window is not on the accessibility bus"
  click_on "radio button" "검사하기"
  wait_tree 20 "radio button" "검사하기" checked || fail "a click did not check 검사하기"
  start_drag_source "$work/held"/f*
  centre_of table "작업 파일"
  drag_to "$at_x" "$at_y" taken
  wait_tree 60 table "작업 파일" "rows=$count" ||
    fail "the $count files dragged onto the list were not listed: $(grep table <<<"$tree")"
  echo "$count files listed; starting a check batch"
  click_on "push button" "시작"

  # A tree read while the batch ran from before the close button to after it: 시작 and the
  # removal button after the close button are both disabled in it.
  local end=$((SECONDS + 60))
  until read_tree && tree_has "push button" "시작" disabled &&
      tree_has "push button" "성공한 것만" disabled; do
    [ "$SECONDS" -lt "$end" ] || fail "no read of the tree fell within the batch"
    sleep 0.1
  done
  mkdir -p "$screenshot_dir"
  "$window_shot" "$wid" "$screenshot_dir/real-window-batch.png" ||
    echo "could not save a picture of the window" >&2
  echo "during the batch:"
  echo "$tree"
  local wrong=()
  tree_has "push button" "중지" ||
    wrong+=("during the batch the button that reads 중지 is not spoken as 중지 (push buttons: $(names_in_tree "push button"))")
  tree_has label "[0-9]+ / $count" ||
    wrong+=("during the batch the counter is not spoken as its text k / $count (labels: $(names_in_tree label))")
  if [ ${#wrong[@]} -eq 0 ]; then
    echo "during the batch: the stop button is spoken as 중지, the counter as k / $count"
  fi

  kill "$holder" 2>/dev/null || true
  end=$((SECONDS + 120))
  until read_tree && ! tree_has "push button" "시작" disabled; do
    [ "$SECONDS" -lt "$end" ] || fail "the batch did not end"
    sleep 0.1
  done
  echo "after the batch:"
  echo "$tree"
  if tree_has "push button" "닫기"; then
    echo "after the batch: the close button is spoken as 닫기 again"
  else
    wrong+=("after the batch the close button is not spoken as 닫기 (push buttons: $(names_in_tree "push button"))")
  fi
  if [ ${#wrong[@]} -gt 0 ]; then
    local why
    why=$(printf '%s; ' "${wrong[@]}")
    fail "${why%; }"
  fi
}

# --- 5. A file dropped on the password field ---------------------------------------------------
step_password_drop() {
  local file="$work/dropped-on-password.bin"
  make_work_file "$file"
  start_main_window
  wait_tree 30 "password text" "비밀번호" || fail "the main window is not on the accessibility bus"
  start_drag_source "$file"
  centre_of "password text" "비밀번호"
  drag_to "$at_x" "$at_y"
  echo "dragged $file onto the password field: $drag_outcome"
  # Drops are taken in order: once the list has the file, the drop before it was handled too.
  centre_of table "작업 파일"
  drag_to "$at_x" "$at_y" taken
  wait_tree 30 table "작업 파일" rows=1 ||
    fail "the file dragged onto the list was not listed: $(grep table <<<"$tree")"
  echo "dragged it onto the list: listed"
  click_on "password text" "비밀번호"
  wait_tree 20 "password text" "비밀번호" focused ||
    fail "a click did not put the focus into the password field"
  xdotool key Return
  wait_for 60 test -e "$file.vnv" || fail "Enter in the password field did not scramble the file"
  local end=$((SECONDS + 60))
  until read_tree && ! tree_has "push button" "시작" disabled; do
    [ "$SECONDS" -lt "$end" ] || fail "the batch did not end"
    sleep 0.1
  done
  local verdict
  verdict=$("$varnok_cli" check "$file.vnv" 2>&1) || true
  echo "varnok-cli check with the empty password: $verdict"
  if [[ "$verdict" != ok$'\t'* ]]; then
    # The field is masked, also over AT-SPI: what went into it shows in the password the file
    # was scrambled with. The field keeps 32 characters.
    local url="file://$file"
    "$varnok_cli" check --password-file <(printf '%s\n' "${url:0:32}") "$file.vnv" |
      grep -q '^ok' &&
      fail "the dropped file's URL became the password: the file was scrambled with \"${url:0:32}\""
    fail "the file was not scrambled with the empty password"
  fi
  echo "the drop on the password field left the password empty"
}

# --- 6. Enter on a focused button ---------------------------------------------------------------
# Whether the work file $1 is exactly as it was made.
untouched() { [ -e "$1" ] && cmp -s "$1" "$1.original"; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
no_help_window() { ! window_of "$main" '^Varnok 도움말$'; }

step_enter_on_help() {
  local file="$work/kept-by-help.bin"
  make_work_file "$file"
  main_window_with_file "$file"
  tab_to "push button" "도움말"
  xdotool key Return
  local help="" end=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$end" ]; do
    help=$(window_of "$main" '^Varnok 도움말$' || true)
    [ -n "$help" ] && break
    untouched "$file" || break
    sleep 0.1
  done
  untouched "$file" ||
    fail "Enter on the focused 도움말 worked on the listed file: it changed (Enter started the batch)"
  [ -n "$help" ] || fail "Enter on the focused 도움말 did not open the help window"
  echo "Enter on 도움말 opened the help window; the file is untouched"
  wait_for 20 is_active "$help" || xdotool windowactivate --sync "$help" ||
    fail "the help window did not become the active window"
  xdotool key Escape
  wait_for 30 no_help_window || fail "Escape did not close the help window"
  untouched "$file" || fail "the listed file changed after the help window closed"
  echo "the help window closed; the file is untouched"
}

step_enter_on_close() {
  local file="$work/kept-by-close.bin"
  make_work_file "$file"
  main_window_with_file "$file"
  tab_to "push button" "닫기"
  xdotool key Return
  local end=$((SECONDS + 30))
  while kill -0 "$main" 2>/dev/null && untouched "$file" && [ "$SECONDS" -lt "$end" ]; do
    sleep 0.1
  done
  untouched "$file" ||
    fail "Enter on the focused 닫기 worked on the listed file: it changed (Enter started the batch)"
  kill -0 "$main" 2>/dev/null && fail "Enter on the focused 닫기 did not close the main window"
  local status=0
  wait "$main" || status=$?
  [ "$status" -eq 0 ] || fail "the main window's process exited with $status"
  echo "Enter on 닫기 closed the main window (exit 0); the file is untouched"
}

# --- Running the steps ---------------------------------------------------------------------------
failed=()
for step in "${steps[@]}"; do
  echo "--- $step"
  set +e
  (
    set -e
    trap stop_step_processes EXIT
    "step_${step//-/_}"
  )
  status=$?
  set -e
  # Every window of the step is gone before the next one starts.
  wait_for 30 no_varnok_window || echo "a varnok window outlived step $step" >&2
  if [ "$status" -eq 0 ]; then
    echo "--- $step: PASS"
  else
    echo "--- $step: FAIL"
    failed+=("$step")
  fi
done
step=summary
[ ${#failed[@]} -eq 0 ] || fail "${failed[*]}"
echo "PASS"
