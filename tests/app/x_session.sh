# Shared by the tests of the real program on a virtual X server, sourced by each: a private
# working folder and the processes started in it (both gone when the script exits), polling,
# and the parts of a desktop session a test asks for.
#   source x_session.sh
#   start_message_bus; start_x_server; start_window_manager

work=$(mktemp -d)
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A script may define its own (naming the step that failed, say).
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

# The program sees only the session the test makes, whatever the caller's.
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR \
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON XDG_CURRENT_DESKTOP

# A desktop session has a runtime folder and a message bus, which Qt's platform integration
# talks to: the test gets private ones, as a user's session would have.
start_message_bus() {
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
    3>"$work/bus" 4>"$work/bus.pid" || fail "the session bus did not start"
  pids+=("$(head -n1 "$work/bus.pid")")
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
}

# Xvfb on a free display number, 1280 x 1024 unless a size is given (start_x_server 1366x768).
# Without -noreset the server starts over each time
# its last client leaves (a polling xdotool, a program a test closed), and refuses the clients
# that connect meanwhile: on a busy machine a program started then finds no display.
start_x_server() {
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# openbox, once it has announced itself on the root window.
start_window_manager() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wait_for 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "openbox did not start"
  echo "display $DISPLAY with openbox"
}

# Alt+F4 until the process $1 has ended (during a batch it is ignored); its status must be 0.
close_with_alt_f4() {
  local pid=$1 wid=$2 end=$((SECONDS + 60)) status=0
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
    xdotool windowactivate --sync "$wid" 2>/dev/null || true
    xdotool key alt+F4
    sleep 0.5
  done
  kill -0 "$pid" 2>/dev/null && fail "Alt+F4 did not close the main window"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "the main window's process exited with $status"
}
