#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program varnok with the given
# arguments (no argument: the main window). varnok-cli is built beside it in build/bin/.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
exec "$root/build/bin/varnok" "$@"
