#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest, except the jobs on the
# kernel's own FAT and exFAT drivers in a virtual machine (label kernel-drives: several minutes;
# `ctest --test-dir build -L kernel-drives` runs them, and so does .ci/run).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
cd "$root/build"
ctest --output-on-failure --timeout 600 -LE kernel-drives "$@"
