#!/usr/bin/env bash
# Shared set-up for run.sh and test.sh: installs whatever build tools and libraries are missing
# (Debian 12, as root), then configures and builds a Release tree in build/. All of its output
# goes to standard error, so the product's own output stays clean.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(build-essential cmake ninja-build pkg-config libgtest-dev zlib1g-dev libisal-dev
          # icons rendered at build time; the install tests' validators and file-manager stand-ins
          librsvg2-bin desktop-file-utils appstream shared-mime-info groff-base libglib2.0-dev
          libglib2.0-bin)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
cmake --build "$root/build" >&2
