#!/usr/bin/env bash
# Shared set-up for run.sh and test.sh: installs whatever build tools and libraries are missing
# (Debian 12, as root), then configures and builds a Release tree in build/. All of its output
# goes to standard error, so the product's own output stays clean.
#
# A build/ folder that this script did not configure (one made by hand, with another generator or
# build type) is built as it is, never reconfigured. VARNOK_WERROR=1 makes warnings errors (CI).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
marker="$build/.configured-by-setup"

"$root/scripts/install-deps.sh"

werror=OFF
[ "${VARNOK_WERROR:-0}" = 1 ] && werror=ON

if [ -f "$build/CMakeCache.txt" ] && [ ! -f "$marker" ]; then
  echo "setup: build/ was configured outside this script; building it as it is configured" >&2
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOK_WERROR=$werror >&2
  touch "$marker"
fi
cmake --build "$build" >&2
# The kernel and initramfs of the kernel-drive tests' virtual machine (a download, once); where
# they cannot be had, those tests skip and say why.
"$root/tests/kernel-drives/prepare-guest.sh" "$build/kernel-drives" >&2 ||
  echo "setup: no virtual machine for the kernel-drive tests; they will skip" >&2
