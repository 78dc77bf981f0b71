#!/usr/bin/env bash
# Proves the package on a truly fresh Debian 12: in a minimal debootstrap root (the kind that
# ../shared/tools/fresh-debian-check builds) it installs build-deb/varnok_*.deb with
# "apt-get install ./varnok_*.deb", runs the programs, then purges the package and what it pulled
# in, and compares the root with how it was before. Exits non-zero when anything differs.
# Run scripts/package.sh first. Needs root and the Debian package registry; takes a few minutes.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
deb=$(ls "$project"/build-deb/varnok_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "no build-deb/varnok_*.deb: run scripts/package.sh first" >&2; exit 1; }

command -v debootstrap >/dev/null || "$project/scripts/install-deps.sh" debootstrap
cache=${XDG_CACHE_HOME:-$HOME/.cache}/varnok-package-check
mkdir -p "$cache"
if [ ! -s "$cache/base.tgz" ]; then
  tmp=$(mktemp -d)
  debootstrap --variant=minbase bookworm "$tmp/root" >&2
  tar -C "$tmp/root" -czf "$cache/base.tgz.part" . && mv "$cache/base.tgz.part" "$cache/base.tgz"
  rm -rf "$tmp"
fi

work=$(mktemp -d)
root=$work/root
mkdir "$root"
cleanup() {
  for m in dev/pts dev proc sys; do mountpoint -q "$root/$m" && umount -l "$root/$m"; done
  rm -rf "$work"
}
trap cleanup EXIT
tar -C "$root" -xzf "$cache/base.tgz"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount --bind /dev "$root/dev" && mount --bind /dev/pts "$root/dev/pts" &&
  mount -t proc proc "$root/proc" && mount -t sysfs sys "$root/sys"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

# Every path of the root but apt's and dpkg's own bookkeeping, caches, logs and the kernel's
# file systems, which change with any apt run.
files() {
  in_root find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/cache -o -path /var/log \) -prune \
    -o -print | LC_ALL=C sort
}
packages() { in_root dpkg-query -W -f '${Package} ${Version}\n' | LC_ALL=C sort; }

in_root apt-get update -qq
files > "$work/before.files"
packages > "$work/before.packages"

cp "$deb" "$root/tmp/"
echo "== apt-get install ./$(basename "$deb")"
in_root sh -c "cd /tmp && apt-get install -y -q ./$(basename "$deb")" | grep -E '^(Setting up|Unpacking|The following NEW)' || true
echo "== installed"
in_root dpkg -L varnok | grep -E '/bin/|/libexec/|\.desktop$|\.nemo_action$|\.xml$' || true
echo "== varnok-cli --version"
in_root varnok-cli --version
in_root sh -c 'truncate -s 30000000 /tmp/probe.bin && varnok-cli scramble /tmp/probe.bin && varnok-cli restore /tmp/probe.bin.vnv && rm /tmp/probe.bin'
if in_root test -x /usr/bin/varnok; then
  echo "== varnok --version"
  in_root varnok --version
fi
if in_root test -x /usr/bin/update-mime-database; then
  echo "== the .vnv type in the system's MIME database"
  in_root grep -h 'x-varnok-scrambled' /usr/share/mime/globs2
fi

echo "== apt-get purge varnok, then autoremove what it pulled in"
in_root apt-get purge -y -q varnok | grep -E '^(Removing|Purging)' || true
in_root apt-get autoremove --purge -y -q | grep -E '^(Removing|Purging)' || true

files > "$work/after.files"
packages > "$work/after.packages"
status=0
echo "== paths before: $(wc -l < "$work/before.files"), after: $(wc -l < "$work/after.files")"
if ! diff "$work/before.files" "$work/after.files"; then
  echo "paths left behind or missing (above)"
  status=1
fi
if ! diff "$work/before.packages" "$work/after.packages"; then
  echo "packages left behind or missing (above)"
  status=1
fi
[ $status -eq 0 ] && echo "fresh Debian 12: installed, ran and removed without a trace"
exit $status
