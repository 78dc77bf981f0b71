#!/usr/bin/env bash
# Benchmark of the desktop program varnok (bench/run.sh runs it at its end; it also runs alone):
#   - time from starting varnok to its main window being mapped (its own Xvfb, no window manager);
#   - a drop of 10,000 paths onto the work-file list;
#   - a check batch of 1,000 small files through the window's worker against varnok-cli on the
#     same files (per file; target: at most 1.2 times the CLI's time);
#   - peak memory of the window's process during an in-place batch on a 2,048,000,000-byte file
#     (scramble, then restore; target: under 80 MB).
# Builds a Release tree in bench/build, makes its own data there and removes it; needs about
# 2.5 GB free and Xvfb.
#
#   bench/desktop.sh                  full run
#   ROUNDS=3 bench/desktop.sh         fewer rounds
#   bench/desktop.sh check            the check batch against varnok-cli alone (4 MB of data)
#   BUILD=DIR bench/desktop.sh ...    a tree of your own, configured with -DVARNOK_BUILD_BENCH=ON:
#                                     no set-up, and only the programs the run uses are built
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-9}
parts=${1:-all}
case "$parts" in
  all | check) ;;
  *) echo "usage: bench/desktop.sh [check]" >&2; exit 2 ;;
esac
want() { [ "$parts" = all ] || [ "$parts" = "$1" ]; }

log() { echo "bench: $*" >&2; }

if [ -n "${BUILD:-}" ]; then
  build=$(cd "$BUILD" && pwd)
  cmake --build "$build" --target desktop_bench measure varnok-cli varnok window_shown >&2
else
  build="$root/bench/build"
  "$root/scripts/setup.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOK_BUILD_TESTS=OFF \
    -DVARNOK_BUILD_BENCH=ON >&2
  cmake --build "$build" >&2
fi
bin="$build/bin"

data=$(mktemp -d "$build/desktop.XXXXXX")
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$data"
}
trap cleanup EXIT
times="$data/times"
mkdir "$times" "$data/small"

log "making 1,000 files of 4,096 bytes"
head -c $((1000 * 4096)) /dev/urandom | split -b 4096 -a 4 -d - "$data/small/f"
if want all; then
  log "making 10,000 empty files and 2,048,000,000 random bytes"
  mkdir "$data/many"
  (cd "$data/many" && seq -w 1 10000 | sed 's/^/file-/' | xargs touch)
  head -c 2048000000 /dev/urandom >"$data/big"
fi
sync

median() { sort -g "$times/$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
record() { echo "$2" >>"$times/$1"; }

if want all; then
  # --- 1. Start to the main window shown -------------------------------------------------------
  log "start to the main window shown, $rounds rounds"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$data/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$data/display" ] && break; sleep 0.1; done
  display=":$(head -n1 "$data/display")"
  DISPLAY=$display "$bin/window_shown" Varnok "$bin/varnok" >/dev/null  # warm-up
  for _ in $(seq "$rounds"); do
    record shown "$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" \
      "$bin/window_shown" Varnok "$bin/varnok")"
  done
fi

export QT_QPA_PLATFORM=offscreen
if want all; then
  # --- 2. A drop of 10,000 paths ---------------------------------------------------------------
  log "a drop of 10,000 paths, $rounds rounds"
  for _ in $(seq "$rounds"); do
    read -r seconds added <<<"$("$bin/desktop_bench" drop "$data/many" 2>/dev/null)"
    [ "$added" = 10000 ] || { log "the drop added $added rows"; exit 1; }
    record drop "$seconds"
  done
fi

# --- 3. A check batch of 1,000 small files: the window's worker against varnok-cli ------------
log "check of 1,000 small files, window against varnok-cli, $rounds rounds"
for r in $(seq "$rounds"); do
  window() {
    read -r seconds _ <<<"$("$bin/desktop_bench" batch check "$data"/small/f* 2>/dev/null)"
    record window_check "$seconds"
  }
  cli() {
    read -r seconds _ code <<<"$("$bin/measure" "$bin/varnok-cli" check "$data"/small/f*)"
    [ "$code" = 1 ] || { log "varnok-cli check exited with $code"; exit 1; }
    record cli_check "$seconds"
  }
  # The window's worker runs at nice 19: on a busy machine that alone slows it, so the CLI is
  # also measured at the same priority.
  cli_nice() {
    read -r seconds _ code <<<"$("$bin/measure" nice -n 19 "$bin/varnok-cli" check "$data"/small/f*)"
    [ "$code" = 1 ] || { log "nice varnok-cli check exited with $code"; exit 1; }
    record cli_check_nice "$seconds"
  }
  if [ $((r % 2)) -eq 1 ]; then window; cli; cli_nice; else cli_nice; cli; window; fi
done

if want all; then
  # --- 4. Peak memory of the window during an in-place batch on 2,048,000,000 bytes ------------
  log "peak memory of the window: in-place scramble and restore of 2,048,000,000 bytes"
  read -r scramble_seconds scramble_kb <<<"$("$bin/desktop_bench" batch scramble "$data/big")"
  [ -e "$data/big.vnv" ] || { log "the window's scramble did not rename the file"; exit 1; }
  read -r restore_seconds restore_kb <<<"$("$bin/desktop_bench" batch restore "$data/big.vnv")"
  [ -e "$data/big" ] || { log "the window's restore did not rename the file"; exit 1; }
fi

# --- Table -------------------------------------------------------------------------------------
for f in "$times"/*; do
  log "$(basename "$f"): $(sort -g "$f" | awk '{ printf "%.4f ", $1 }')"
done
row() { printf '%-46s %14s %14s %8s %8s  %s\n' "$@"; }
us() { awk -v t="$1" 'BEGIN { printf "%.1f us", t * 1e6 / 1000 }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k * 1024 / 1e6 }'; }
echo
echo "Varnok desktop benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg), medians"
echo
row "measure" "varnok" "reference" "ratio" "target" ""
row "-------" "------" "---------" "-----" "------" ""
if want all; then
  row "start to the main window shown" "$(awk -v s="$(median shown)" 'BEGIN { printf "%.3f s", s }')" \
    "" "" "report" ""
  row "a drop of 10,000 paths onto the list" "$(awk -v s="$(median drop)" 'BEGIN { printf "%.3f s", s }')" \
    "" "" "< 1 s" "$(awk -v s="$(median drop)" 'BEGIN { print s < 1 ? "met" : "MISSED" }')"
fi
w=$(median window_check) c=$(median cli_check) r=$(ratio "$w" "$c")
row "check of 1,000 small files, per file" "$(us "$w")" "$(us "$c")" "$r" "<= 1.2" \
  "$(awk -v r="$r" 'BEGIN { print r <= 1.2 ? "met" : "MISSED" }') (window vs varnok-cli)"
n=$(median cli_check_nice) r=$(ratio "$w" "$n")
row "the same, varnok-cli at nice 19" "$(us "$w")" "$(us "$n")" "$r" "report" \
  "(the worker's priority)"
if want all; then
  peak=$((scramble_kb > restore_kb ? scramble_kb : restore_kb))
  row "peak memory of the window, 2 GB in place" "$(mb "$peak")" "" "" "< 80 MB" \
    "$(awk -v k="$peak" 'BEGIN { print k * 1024 < 80e6 ? "met" : "MISSED" }') (scramble $(mb "$scramble_kb"), restore $(mb "$restore_kb"))"
  row "in-place batch of 2 GB in the window" "$(awk -v s="$scramble_seconds" 'BEGIN { printf "%.3f s", s }')" \
    "$(awk -v s="$restore_seconds" 'BEGIN { printf "%.3f s", s }')" "" "report" "(scramble, restore)"
fi
