#!/usr/bin/env bash
# Builds the Debian package build-deb/varnok_<version>_<arch>.deb with CPack and checks it with
# lintian. The tree in build-deb/ is a Release build with Debian's hardening flags and without
# the tests; the package's dependencies are computed from its binaries (dpkg-shlibdeps). Exits
# non-zero when lintian reports an error. Installs what is missing (Debian 12, as root).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-deb"

"$root/scripts/install-deps.sh" dpkg-dev file lintian

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# A fresh configuration each time, so no cached choice of an earlier one reaches the package.
# zlib comes from the system's shared library, the build's default: Debian allows no embedded
# copies (lintian's embedded-library).
rm -f "$build/CMakeCache.txt"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOK_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >&2
cmake --build "$build" -j2 >&2
rm -f "$build"/varnok_*.deb
(cd "$build" && cpack -G DEB >&2)

deb=$(ls "$build"/varnok_*.deb)
echo "package: $deb" >&2
dpkg-deb --info "$deb" | sed -n '/Package:/,$p' >&2

# lintian refuses nothing as root; its findings are printed in full and counted.
report="$build/lintian.txt"
lintian --display-info --tag-display-limit 0 "$deb" > "$report" 2>&1 || true
cat "$report" >&2
for kind in E W I; do
  printf '%s: %s\n' "$kind" "$(grep -c "^$kind: " "$report" || true)" >&2
done
if grep -q '^E: ' "$report"; then
  echo "package: lintian reports errors" >&2
  exit 1
fi
echo "$deb"
