#!/usr/bin/env bash
# Proves the package on a truly fresh Debian 12: in a minimal debootstrap root (the kind that
# ../shared/tools/fresh-debian-check builds) it installs build-deb/varnok_*.deb with
# "apt-get install ./varnok_*.deb", runs the programs and purges the package: the root must then
# be exactly as it was with only the dependencies installed. It then purges those too and checks
# that no package and no path of Varnok's is left, and finally that installing the package brings a
# font that covers Korean (fc-list :lang=ko). Exits non-zero otherwise.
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
files > "$work/fresh.files"
packages > "$work/fresh.packages"

cp "$deb" "$root/tmp/"
name=$(basename "$deb")
install_varnok() {
  in_root sh -c "cd /tmp && apt-get install -y -q ./$name" | grep -E '^(Setting up varnok|The following NEW|The following additional)' || true
}
purge_varnok() { in_root apt-get purge -y -q varnok | grep -E '^(Removing|Purging) varnok' || true; }

# The package's own trace is measured against the root with its dependencies installed: install
# (which pulls them in), purge, install again and purge again; the root after the second purge
# must be the root after the first, path for path.
echo "== apt-get install ./$name"
install_varnok
purge_varnok
files > "$work/dependencies.files"
install_varnok
files > "$work/installed.files"
echo "== the package's files"
in_root dpkg -L varnok | grep -E '/bin/|/libexec/|\.desktop$|\.nemo_action$|\.xml$|\.1\.gz$' || true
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
echo "== apt-get purge varnok"
purge_varnok
files > "$work/purged.files"

status=0
echo "== paths with varnok installed: $(wc -l < "$work/installed.files"), before: $(wc -l < "$work/dependencies.files"), after its purge: $(wc -l < "$work/purged.files")"
if ! diff "$work/dependencies.files" "$work/purged.files"; then
  echo "the package left paths behind (above)"
  status=1
fi

# A package pulled in only as a recommendation (ca-certificates, which Python recommends) is kept
# by autoremove while a package of the fresh root (apt) also recommends it; it was pulled in all
# the same, so it goes too.
echo "== apt-get autoremove --purge: the dependencies it pulled in"
in_root apt-get autoremove --purge -y -q -o APT::AutoRemove::RecommendsImportant=false |
  grep -cE '^Removing' | sed 's/^/packages removed: /' || true
files > "$work/after.files"
packages > "$work/after.packages"
if ! diff "$work/fresh.packages" "$work/after.packages"; then
  echo "packages left behind or missing (above)"
  status=1
fi
# Debian's own packages among the dependencies (systemd and dbus, through Qt) leave a few files
# of theirs on purge; they are shown, and only a path of Varnok's fails the check.
echo "== paths left by the purged dependencies (not Varnok's):"
comm -13 "$work/fresh.files" "$work/after.files" | tee "$work/left.files"
if grep -i varnok "$work/left.files"; then
  echo "paths of Varnok's left behind (above)"
  status=1
fi
# Last, as it adds a package of its own: the package alone brings a font that covers Hangul, so
# Korean text is readable; fc-list (fontconfig, which nothing of Varnok's needs) shows it.
echo "== fonts covering Korean after apt-get install ./$name (fc-list :lang=ko)"
in_root sh -c "cd /tmp && apt-get install -y -q ./$name fontconfig" > /dev/null
if ! in_root fc-list :lang=ko family | sort -u | grep .; then
  echo "no font covering Korean was installed"
  status=1
fi

[ $status -eq 0 ] && echo "fresh Debian 12: installed, ran and removed without a trace; Korean text readable"
exit $status
