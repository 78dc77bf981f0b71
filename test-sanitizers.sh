#!/usr/bin/env bash
# Installs what is missing, then runs every test in a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), and the tests of code that runs threads (CTest label
# "threads") in a Debug build with ThreadSanitizer (build-tsan/). Both are built with clang, so
# together with ./test.sh (GCC) the code is compiled and checked by both compilers. The tests on
# mounted file-system images (label "drives") run in ./test.sh only. Any finding
# stops the test that made it, and that test fails. Arguments go to both ctest runs.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)

"$root/scripts/install-deps.sh" clang libclang-rt-14-dev

werror=OFF
[ "${VARNOK_WERROR:-0}" = 1 ] && werror=ON

build_with() {
  local dir=$1 sanitizers=$2
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DVARNOK_SANITIZE="$sanitizers" -DVARNOK_WERROR=$werror >&2
  cmake --build "$dir" >&2
}

build_with "$root/build-asan" address,undefined
(
  cd "$root/build-asan"
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  ctest --output-on-failure --timeout 900 -j2 -LE drives "$@"
)

build_with "$root/build-tsan" thread
(
  cd "$root/build-tsan"
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  ctest --output-on-failure --timeout 900 -j2 -L threads "$@"
)
