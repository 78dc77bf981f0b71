#!/usr/bin/env bash
# Builds the fuzz targets (libFuzzer with clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# in fuzz/build and runs each for SECONDS seconds, one after the other. Not part of ./test.sh.
#
#   fuzz/run.sh 300          five minutes per target
#
# Each target keeps its corpus in fuzz/build/corpus/<target> (grown from fuzz/seeds/<target>),
# so later runs go on where earlier ones stopped. An input that makes a target fail is written
# to fuzz/build/findings/<target>/; run the target on that file to see the failure again. The
# summary at the end gives, per target, the inputs run and whether anything was found.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: fuzz/run.sh SECONDS}
build="$root/fuzz/build"

"$root/scripts/install-deps.sh" clang libclang-rt-14-dev
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVARNOK_SANITIZE=address,undefined -DVARNOK_BUILD_FUZZ=ON \
  -DVARNOK_BUILD_TESTS=OFF >&2
cmake --build "$build" >&2

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
summary=()
status=0
for program in "$build"/bin/fuzz_*; do
  target=$(basename "$program")
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  seeds=()
  [ -d "$root/fuzz/seeds/$target" ] && seeds=("$root/fuzz/seeds/$target")
  log="$build/$target.log"
  echo "fuzz: $target for $seconds s" >&2
  result=ok
  # -timeout: an input that takes longer than that counts as a hang, which is a finding here.
  if ! "$program" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    result="FOUND (see $findings and $log)"
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  summary+=("$(printf '%-22s %12s inputs   %s' "$target" "${runs:-?}" "$result")")
done
printf '%s\n' "${summary[@]}"
exit $status
