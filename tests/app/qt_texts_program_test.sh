#!/usr/bin/env bash
# The real program loads Qt's Korean catalogue (qtbase_ko.qm) in both modes that show a window,
# whatever the user's locale: the main window, and "/encrypt FILE" on a file too small to
# scramble (its progress window, then the failure box). Each runs on a private Xvfb with
# LC_ALL=C, and while its window is shown the catalogue must be among the files the process
# has mapped (Qt maps a catalogue it loads). Which texts Qt then shows is tested offscreen by
# qt_translations_test.
#   qt_texts_program_test.sh VARNOK
set -euo pipefail

varnok=$1
source "$(dirname "$0")/x_session.sh"

start_x_server

# Starts varnok with the arguments given, in the C locale, and checks the catalogue is mapped
# once it shows a window.
check_mode() {
  local name=$1
  shift
  LC_ALL=C LANG=C LANGUAGE= "$varnok" "$@" >"$work/out" 2>"$work/err" &
  local pid=$!
  pids+=("$pid")
  wait_for 30 xdotool search --onlyvisible --pid "$pid" ||
    fail "$name: no window shown; standard error: $(cat "$work/err")"
  grep -q '/qtbase_ko\.qm$' "/proc/$pid/maps" ||
    fail "$name: Qt's Korean catalogue is not loaded; standard error: $(cat "$work/err")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "ok: $name"
}

check_mode "main window"
head -c 1000 /dev/zero >"$work/small.bin"
check_mode "/encrypt FILE (failure box)" /encrypt "$work/small.bin"
