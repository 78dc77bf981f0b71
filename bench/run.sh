#!/usr/bin/env bash
# Benchmark of varnok-cli against the bare file work of its jobs, a plain copy, two whole-file
# encryption tools and zlib's CRC-32, and of its in-place jobs against those of a reference
# release (REFERENCE, a commit of this repository: by default the one before in-place jobs kept
# a recovery record). Builds a Release tree in bench/build (and the reference in
# bench/build-reference), makes its own data in a folder there (on the same file system as the
# work tree) and on a tmpfs (mounted when run as root, else /dev/shm), runs every comparison by
# turns (A B A B ..., several rounds), prints one table of medians and ratios and removes its
# data. Not part of ./test.sh. Needs about 10 GB free and 2.5 GB of memory; takes a few
# minutes.
#
#   bench/run.sh                     full run
#   ROUNDS=3 bench/run.sh            fewer rounds (a quick look; figures are noisier)
#   REFERENCE=<commit> bench/run.sh  compare the in-place jobs with another commit
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/bench/build"
rounds=${ROUNDS:-}
inplace_rounds=${rounds:-15}
copy_rounds=${rounds:-9}
tool_rounds=${rounds:-5}

log() { echo "bench: $*" >&2; }

# --- Build -------------------------------------------------------------------------------------
"$root/scripts/setup.sh"
missing=()
command -v openssl >/dev/null || missing+=(openssl)
command -v age >/dev/null || missing+=(age)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    log "needs ${missing[*]} (apt-get install ${missing[*]}, as root)"
    exit 1
  fi
  log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOK_BUILD_TESTS=OFF \
  -DVARNOK_BUILD_BENCH=ON >&2
cmake --build "$build" >&2
bin="$build/bin"
cli="$bin/varnok-cli"

# The reference release: the same sources at REFERENCE, built the same way.
reference=${REFERENCE:-ddfe075}
reference_src="$root/bench/build-reference-src"
reference_build="$root/bench/build-reference"
rm -rf "$reference_src"
mkdir -p "$reference_src"
git -C "$root" archive "$reference" | tar -x -C "$reference_src"
cmake -S "$reference_src" -B "$reference_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVARNOK_BUILD_TESTS=OFF >&2
cmake --build "$reference_build" >&2
reference_cli="$reference_build/bin/varnok-cli"

# --- Data --------------------------------------------------------------------------------------
need_kb=$((10 * 1024 * 1024))
free_kb=$(df -Pk "$build" | awk 'NR == 2 { print $4 }')
if [ "$free_kb" -lt "$need_kb" ]; then
  log "needs 10 GB free on the file system of $build; $((free_kb / 1024)) MB are free"
  exit 1
fi
data=$(mktemp -d "$build/data.XXXXXX")
memory=$(mktemp -d "$build/tmpfs.XXXXXX")
mounted=0
cleanup() {
  rm -rf "$data"
  if [ "$mounted" = 1 ]; then umount "$memory"; fi
  rm -rf "$memory"
}
trap cleanup EXIT
times="$data/times"
mkdir "$times"
# A file system without a device to flush: a tmpfs of its own when run as root, else /dev/shm.
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=2200m tmpfs "$memory" 2>/dev/null; then
  mounted=1
else
  rmdir "$memory"
  memory=$(mktemp -d /dev/shm/varnok-bench.XXXXXX)
fi

big_size=2048000000
small_size=20480000
sparse_size=100000000000
log "making $big_size random bytes"
head -c "$big_size" /dev/urandom >"$data/big"
head -c "$small_size" /dev/urandom >"$data/small"
truncate -s "$sparse_size" "$data/sparse"
mkdir "$data/files" "$data/batch"
head -c $((1000 * 4096)) /dev/urandom | split -b 4096 -a 4 -d - "$data/files/f"
for i in $(seq -w 1 100); do truncate -s "$small_size" "$data/batch/b$i"; done
cp "$data/big" "$memory/big"
age-keygen -o "$data/age.key" 2>/dev/null
age_recipient=$(age-keygen -y "$data/age.key")
sync

# --- Helpers -----------------------------------------------------------------------------------
# timed LABEL EXPECTED_EXIT COMMAND...: runs the command under `measure` and keeps its time and
# peak memory under LABEL.
timed() {
  local label=$1 expected=$2
  shift 2
  local figures
  figures=$("$bin/measure" "$@")
  read -r seconds rss code <<<"$figures"
  if [ "$code" != "$expected" ]; then
    log "$label: '$*' exited with $code"
    exit 1
  fi
  echo "$seconds" >>"$times/$label"
  echo "$rss" >>"$times/$label.rss"
}
# untimed COMMAND...: a step between measurements (undoing a job, say).
untimed() { "$@" >/dev/null 2>&1 || { log "'$*' failed"; exit 1; }; }
# by_turns ROUNDS A B [C]: runs the functions by turns, each round in the other order.
by_turns() {
  local n=$1 i r f
  shift
  local order=("$@") reversed=()
  for ((i = ${#order[@]} - 1; i >= 0; i--)); do reversed+=("${order[i]}"); done
  for r in $(seq "$n"); do
    if [ $((r % 2)) -eq 1 ]; then
      for f in "${order[@]}"; do "$f"; done
    else
      for f in "${reversed[@]}"; do "$f"; done
    fi
  done
}
median() { sort -g "$times/$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
peak_kb() { sort -g "$times/$1.rss" | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# verdict RATIO OP LIMIT: met or missed.
verdict() { awk -v r="$1" -v l="$3" -v op="$2" \
  'BEGIN { ok = (op == "<=") ? r <= l : r >= l; print ok ? "met" : "MISSED" }'; }
seconds() { awk -v s="$1" 'BEGIN { printf "%.4f s", s }'; }

# --- 1. In place against the bare file work -----------------------------------------------------
log "in place: varnok-cli against io_baseline, $inplace_rounds rounds"
varnok_in_place() {
  timed varnok_scramble_inplace 0 "$cli" scramble "$data/big"
  timed varnok_restore_inplace 0 "$cli" restore "$data/big.vnv"
}
baseline_in_place() {
  timed baseline_scramble 0 "$bin/io_baseline" scramble "$data/big"
  timed baseline_restore 0 "$bin/io_baseline" restore "$data/big.vnv"
}
untimed "$cli" scramble "$data/big"  # warm-up: brings both ends into the page cache
untimed "$cli" restore "$data/big.vnv"
sync
by_turns "$inplace_rounds" varnok_in_place baseline_in_place

# --- 1b. In place against the reference release, on tmpfs and on the project's disk -----------
log "in place: varnok-cli against the reference ($reference), on tmpfs and on disk, $inplace_rounds rounds"
memory_current() {
  timed memory_scramble_current 0 "$cli" scramble "$memory/big"
  timed memory_restore_current 0 "$cli" restore "$memory/big.vnv"
}
memory_reference() {
  timed memory_scramble_reference 0 "$reference_cli" scramble "$memory/big"
  timed memory_restore_reference 0 "$reference_cli" restore "$memory/big.vnv"
}
disk_reference() {
  timed disk_scramble_reference 0 "$reference_cli" scramble "$data/big"
  timed disk_restore_reference 0 "$reference_cli" restore "$data/big.vnv"
}
by_turns "$inplace_rounds" memory_current memory_reference
by_turns "$inplace_rounds" varnok_in_place disk_reference

# --- 1c. The ways of keeping an in-place job safe, by their bare file work ----------------------
log "recovery record: journal, checksums and checksums per block, $inplace_rounds rounds"
record_mode() {
  local where=$1 mode=$2
  local file="$data/big"
  [ "$where" = memory ] && file="$memory/big"
  timed "record_${where}_${mode}" 0 "$bin/record_modes" "$mode" "$file"
}
for where in disk memory; do
  for mode in none journal checksums per-block; do
    eval "mode_${mode//-/_}_$where() { record_mode $where $mode; }"
  done
  by_turns "$inplace_rounds" "mode_none_$where" "mode_journal_$where" "mode_checksums_$where" \
    "mode_per_block_$where"
done
record_beside() { "$bin/record_modes" "$1" "$memory/big"; }

# --- 1d. A move that never replaces: renameat2 against the reservation fallback ----------------
log "moves: renameat2 against a reservation and a rename, $inplace_rounds rounds"
moves=1000
move_renameat2_disk() { timed move_renameat2_disk 0 "$bin/move_modes" renameat2 "$data" "$moves"; }
move_reservation_disk() {
  timed move_reservation_disk 0 "$bin/move_modes" reservation "$data" "$moves"
}
move_renameat2_memory() {
  timed move_renameat2_memory 0 "$bin/move_modes" renameat2 "$memory" "$moves"
}
move_reservation_memory() {
  timed move_reservation_memory 0 "$bin/move_modes" reservation "$memory" "$moves"
}
by_turns "$inplace_rounds" move_renameat2_disk move_reservation_disk
by_turns "$inplace_rounds" move_renameat2_memory move_reservation_memory

# --- 2. Into a new file against a plain copy ----------------------------------------------------
log "new file: varnok-cli --same-folder against copy_file_range, $copy_rounds rounds"
# Every output is removed before the next run, and written-back pages are flushed, so each run
# starts from the same state.
settle() { rm -f "$@"; sync; }
varnok_new_scrambled() {
  timed varnok_scramble_newfile 0 "$cli" scramble --same-folder "$data/big"
  settle "$data/big.vnv"
}
copy_plain() { timed copy_plain 0 "$bin/copy_range" "$data/big" "$data/copy"; settle "$data/copy"; }
varnok_new_restored() {
  timed varnok_restore_newfile 0 "$cli" restore --same-folder "$data/big.vnv"
  settle "$data/big"
}
copy_scrambled() {
  timed copy_scrambled 0 "$bin/copy_range" "$data/big.vnv" "$data/copy"
  settle "$data/copy"
}
by_turns "$copy_rounds" varnok_new_scrambled copy_plain
untimed "$cli" scramble "$data/big"
by_turns "$copy_rounds" varnok_new_restored copy_scrambled
untimed "$cli" restore "$data/big.vnv"

# --- 3. Whole-file encryption tools -----------------------------------------------------------
log "openssl and age against the in-place scramble, $tool_rounds rounds"
varnok_for_tools() {
  timed varnok_scramble_tools 0 "$cli" scramble "$data/big"
  untimed "$cli" restore "$data/big.vnv"
}
openssl_ctr() {
  timed openssl 0 openssl enc -aes-128-ctr -K 000102030405060708090a0b0c0d0e0f \
    -iv 000102030405060708090a0b0c0d0e0f -in "$data/big" -out "$data/big.aes"
  settle "$data/big.aes"
}
age_file() {
  timed age 0 age -r "$age_recipient" -o "$data/big.age" "$data/big"
  settle "$data/big.age"
}
by_turns "$tool_rounds" varnok_for_tools openssl_ctr age_file

# --- 4. Checksum throughput -----------------------------------------------------------------
log "CCrc32::Update against zlib crc32"
read -r crc_engine crc_zlib <<<"$("$bin/crc_throughput" 15)"

# --- 5. Cost per touched block, small file against a 100 GB sparse file -----------------------
log "per touched block: $small_size bytes against a sparse $sparse_size bytes, $tool_rounds rounds"
untimed "$cli" scramble "$data/sparse"  # warm-up: the first scramble allocates the blocks
untimed "$cli" restore "$data/sparse.vnv"
sync
scale_small() {
  timed varnok_scale_small 0 "$cli" scramble "$data/small"
  untimed "$cli" restore "$data/small.vnv"
}
scale_sparse() {
  timed varnok_scale_sparse 0 "$cli" scramble "$data/sparse"
  untimed "$cli" restore "$data/sparse.vnv"
}
by_turns "$tool_rounds" scale_small scale_sparse

# --- 6. A check batch of 1,000 small files, all refused -------------------------------------
log "check of 1,000 small files against cat, $copy_rounds rounds"
check_files() { timed varnok_check_files 1 "$cli" check "$data"/files/f*; }
cat_files() { timed cat_files 0 cat "$data"/files/f*; }
by_turns "$copy_rounds" check_files cat_files

# --- 7. Memory over a batch of 100 files ----------------------------------------------------
log "memory: one file against a batch of 100"
memory_one() {
  timed varnok_memory_one 0 "$cli" scramble "$data/batch/b001"
  untimed "$cli" restore "$data/batch/b001.vnv"
}
memory_batch() {
  timed varnok_memory_batch 0 "$cli" scramble "$data"/batch/b*
  untimed "$cli" restore "$data"/batch/b*.vnv
}
by_turns 2 memory_one memory_batch

# --- Table -----------------------------------------------------------------------------------
# Every sample, sorted, on standard error: the spread behind each median.
for f in "$times"/*; do
  case "$f" in *.rss) continue ;; esac
  log "$(basename "$f"): $(sort -g "$f" | awk '{ printf "%.4f ", $1 }')"
done

blocks_small=2
blocks_sparse=$((2 * (sparse_size / 1024000000)))
row() { printf '%-46s %14s %14s %8s %8s  %s\n' "$@"; }
echo
echo "Varnok benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -r)," \
  "$(df -PT "$build" | awk 'NR == 2 { print $2 }'), warm page cache, medians"
echo
row "comparison" "varnok" "reference" "ratio" "target" ""
row "----------" "------" "---------" "-----" "------" ""
for job in scramble restore; do
  v=$(median "varnok_${job}_inplace") b=$(median "baseline_${job}")
  r=$(ratio "$v" "$b")
  row "in place $job, 2,048,000,000 B vs bare I/O" "$(seconds "$v")" "$(seconds "$b")" "$r" "<= 1.25" \
    "$(verdict "$r" "<=" 1.25)"
done
for job in scramble restore; do
  v=$(median "memory_${job}_current") b=$(median "memory_${job}_reference")
  r=$(ratio "$v" "$b")
  row "in place $job on tmpfs vs reference" "$(seconds "$v")" "$(seconds "$b")" "$r" \
    "<= 1.25" "$(verdict "$r" "<=" 1.25)"
done
for job in scramble restore; do
  v=$(median "varnok_${job}_inplace") b=$(median "disk_${job}_reference")
  row "in place $job on disk (all syncs) vs reference" "$(seconds "$v")" "$(seconds "$b")" \
    "$(ratio "$v" "$b")" "report" "(reference: no syncs)"
done
rewritten=$((2 * (big_size / 1024000000) * 10240000))
for where in disk memory; do
  b=$(median "record_${where}_none")
  for mode in journal checksums per-block; do
    v=$(median "record_${where}_${mode}")
    beside=$(record_beside "$mode")
    row "record: $mode, on $([ "$where" = memory ] && echo tmpfs || echo disk), vs none" \
      "$(seconds "$v")" "$(seconds "$b")" "$(ratio "$v" "$b")" "report" \
      "($(awk -v a="$beside" -v r="$rewritten" 'BEGIN { printf "%.2f", 100 * a / r }') % of rewritten bytes beside)"
  done
done
for where in disk memory; do
  v=$(median "move_reservation_$where") b=$(median "move_renameat2_$where")
  row "move: reservation vs renameat2, on $([ "$where" = memory ] && echo tmpfs || echo disk)" \
    "$(seconds "$v")" "$(seconds "$b")" "$(ratio "$v" "$b")" "report" "($moves synced moves)"
done
v=$(median varnok_scramble_newfile) b=$(median copy_plain) r=$(ratio "$v" "$b")
row "new-file scramble vs synced copy_file_range" "$(seconds "$v")" "$(seconds "$b")" "$r" "<= 1.1" \
  "$(verdict "$r" "<=" 1.1)"
v=$(median varnok_restore_newfile) b=$(median copy_scrambled) r=$(ratio "$v" "$b")
row "new-file restore vs synced copy_file_range" "$(seconds "$v")" "$(seconds "$b")" "$r" "<= 1.1" \
  "$(verdict "$r" "<=" 1.1)"
v=$(median varnok_scramble_tools)
for tool in openssl age; do
  t=$(median "$tool")
  name="openssl enc -aes-128-ctr"
  [ "$tool" = age ] && name="age"
  row "in place scramble vs $name" "$(seconds "$v")" "$(seconds "$t")" \
    "$(ratio "$t" "$v")x" "report" "(times faster)"
done
r=$(ratio "$crc_engine" "$crc_zlib")
row "CCrc32::Update vs zlib crc32, 10,240,000 B" "${crc_engine} GB/s" "${crc_zlib} GB/s" "$r" \
  ">= 1.0" "$(verdict "$r" ">=" 1.0)"
s=$(median varnok_scale_small) l=$(median varnok_scale_sparse)
ps=$(awk -v t="$s" -v n="$blocks_small" 'BEGIN { print t / n }')
pl=$(awk -v t="$l" -v n="$blocks_sparse" 'BEGIN { print t / n }')
r=$(ratio "$pl" "$ps")
row "per touched block: 100 GB sparse vs 20.48 MB" "$(seconds "$pl")" "$(seconds "$ps")" "$r" \
  "<= 1.5" "$(verdict "$r" "<=" 1.5) ($blocks_sparse and $blocks_small blocks)"
v=$(median varnok_check_files) c=$(median cat_files)
row "check of 1,000 small files, per file" \
  "$(awk -v t="$v" 'BEGIN { printf "%.1f us", t * 1000 }')" \
  "$(awk -v t="$c" 'BEGIN { printf "%.1f us", t * 1000 }')" "$(ratio "$v" "$c")" "report" "(vs cat)"
peak=$(cat "$times"/varnok_*.rss | sort -g | tail -1)
one=$(peak_kb varnok_memory_one) batch=$(peak_kb varnok_memory_batch)
row "peak memory of any varnok-cli job" "$(awk -v k="$peak" 'BEGIN { printf "%.1f MB", k * 1024 / 1e6 }')" \
  "" "" "<= 40 MB" "$(awk -v k="$peak" 'BEGIN { print k * 1024 <= 40e6 ? "met" : "MISSED" }')"
r=$(ratio "$batch" "$one")
row "peak memory, batch of 100 vs one file" "$(awk -v k="$batch" 'BEGIN { printf "%.1f MB", k * 1024 / 1e6 }')" \
  "$(awk -v k="$one" 'BEGIN { printf "%.1f MB", k * 1024 / 1e6 }')" "$r" "flat" \
  "$(verdict "$r" "<=" 1.05)"

# --- The desktop program -----------------------------------------------------------------------
"$root/bench/desktop.sh"
