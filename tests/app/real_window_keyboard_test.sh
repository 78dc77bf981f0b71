#!/usr/bin/env bash
# The real program on a real X server (Xvfb) with a window manager (openbox), driven from the
# keyboard only, as a user without a mouse drag would:
#   1. "varnok FILE FILE" opens the main window with both files listed: Enter scrambles both,
#      and Alt+F4 closes it with status 0;
#   2. in a main window opened without files from the test's folder, Ctrl+O opens the file
#      dialog "파일 추가" there, where a typed name and Enter list the file; Ctrl+Shift+O opens the
#      folder dialog "폴더 선택" where the last dialog was, where a typed name and Enter choose
#      the output folder; Enter then writes the scrambled
#      copy into that folder and leaves the file as it was.
# Starts and stops its own server on a free display number.
#   real_window_keyboard_test.sh VARNOK
set -euo pipefail

varnok=$1
source "$(dirname "$0")/x_session.sh"

# --- The session (as a desktop has it: a message bus, an X server, a window manager) ---------
start_message_bus
start_x_server
start_window_manager

# The id of the one visible window whose title matches $1, once it maps.
window_titled() {
  wait_for 30 xdotool search --onlyvisible --name "$1" || return 1
  xdotool search --onlyvisible --name "$1" | head -n1
}

# Waits for the main window, makes it the active one and prints its id.
main_window() {
  local wid
  wid=$(window_titled '^Varnok$') || fail "the main window did not map"
  xdotool windowactivate --sync "$wid" 2>/dev/null || true
  wait_for 10 sh -c "[ \"\$(xdotool getactivewindow)\" = $wid ]" || fail "the main window is not active"
  echo "$wid"
}

# Types $2 into the dialog titled $1 (its name field has the focus) and presses Enter there.
# Qt's dialog completes a name while it is typed, from folder listings it reads in the
# background; on a loaded machine a listing can land between two keys and take over the field
# (it then holds a piece of what was typed, or the dialog has moved into a folder), as it could
# for a quick typist. Like that typist, the test then selects the field and types the name again.
# Names in the dialog's own folder leave it fewer listings to read than whole paths.
answer_dialog() {
  local wid attempt
  wid=$(window_titled "$1") || fail "no dialog titled $1 opened"
  wait_for 10 sh -c "[ \"\$(xdotool getactivewindow)\" = $wid ]" || fail "the dialog $1 is not active"
  for attempt in 1 2 3; do
    xdotool key ctrl+a
    xdotool type --delay 10 "$2"
    xdotool key Return
    wait_for 10 sh -c "! xdotool search --onlyvisible --name '$1'" && return 0
    echo "the dialog $1 was still open after Enter (try $attempt of 3)"
  done
  fail "the dialog $1 stayed open"
}

# Presses $1 until the dialog titled $2 opens: a key pressed while the window manager hands the
# focus back to the main window after an earlier dialog may reach no window (pressing it again
# while no dialog is open does nothing else).
open_dialog() {
  local attempt
  for attempt in 1 2 3; do
    xdotool key "$1"
    wait_for 10 sh -c "xdotool search --onlyvisible --name '$2' > /dev/null" && return 0
    echo "no dialog $2 after $1 (try $attempt of 3)"
  done
  fail "no dialog titled $2 opened"
}

head -c 21000000 /dev/urandom >"$work/original"
for name in one.bin two.bin three.bin; do cp "$work/original" "$work/$name"; done
mkdir "$work/out"

# --- 1. varnok FILE FILE ---------------------------------------------------------------------
# Two paths starting with '/', the first one existing: files, not an unknown switch.
"$varnok" "$work/one.bin" "$work/two.bin" &
main=$!
pids+=($main)
wid=$(main_window)
xdotool key --window "$wid" Return
wait_for 60 test -e "$work/two.bin.vnv" || fail "the files of the command line were not listed"
[ -e "$work/one.bin.vnv" ] || fail "the first file of the command line was not worked on"
close_with_alt_f4 "$main" "$wid"
echo "varnok FILE FILE: both files listed and scrambled, exit 0"

# --- 2. Ctrl+O and Ctrl+Shift+O --------------------------------------------------------------
(cd "$work" && exec "$varnok") &
main=$!
pids+=($main)
wid=$(main_window)
open_dialog ctrl+o '^파일 추가'
answer_dialog '^파일 추가' three.bin
wid=$(main_window)
open_dialog ctrl+shift+o '^폴더 선택'
answer_dialog '^폴더 선택' out
wid=$(main_window)
# Both output options went off with the folder, so the batch writes a new file there. Enter is
# pressed again if nothing appears there: it may have reached no window, as the dialogs' keys
# may (while the batch runs, the controls that start one are disabled and Enter does nothing).
for attempt in 1 2 3; do
  xdotool key Return
  wait_for 10 sh -c "[ -n \"\$(ls -A '$work/out')\" ]" && break
  echo "nothing in the output folder after Enter (try $attempt of 3)"
done
wait_for 60 test -e "$work/out/three.bin.vnv" ||
  fail "the file from the dialog was not worked on into the folder from the dialog" \
    "(the test's folder holds: $(cd "$work" && ls -A . out | tr '\n' ' '); the focus is in" \
    "$(xdotool getactivewindow getwindowname 2>&1))"
cmp -s "$work/original" "$work/three.bin" || fail "the work file was changed"
[ "$(stat -c %s "$work/out/three.bin.vnv")" -eq 21000032 ] || fail "the new file has the wrong size"
close_with_alt_f4 "$main" "$wid"
echo "Ctrl+O listed a typed file, Ctrl+Shift+O chose the output folder, exit 0"
echo "PASS"
