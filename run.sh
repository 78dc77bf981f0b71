#!/usr/bin/env bash
# Installs what is missing, builds, and runs varnok-cli with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
exec "$root/build/bin/varnok-cli" "$@"
