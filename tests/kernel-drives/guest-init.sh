#!/bin/sh
# The virtual machine's first process (busybox): loads the drivers for the disk, the host's
# folders and the FAT and exFAT file systems, shares the host's root read-only, mounts the disk
# over the test's mount point in it, and runs the test's command script there in a chroot, so
# the build's own programs run on the kernel's own drivers. The script's output goes to the
# second serial port, the one the test reads, through a pipe (so that no program takes it for a
# terminal and draws on it); kernel messages stay on the first.
set -eu
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev

# Modules in the order of their dependencies (modules.order lists them so).
while read -r module; do insmod "/modules/$module"; done < /modules/load-order

# Written data stays in memory until a job syncs it, so that a power cut loses every write
# that was not synced (the harshest case the job's order of syncs must survive).
echo 0 > /proc/sys/vm/dirty_writeback_centisecs
echo 360000 > /proc/sys/vm/dirty_expire_centisecs
echo 90 > /proc/sys/vm/dirty_ratio
echo 80 > /proc/sys/vm/dirty_background_ratio

script= fstype= mountpoint= options=
for word in $(cat /proc/cmdline); do
  case "$word" in
    varnok.script=*) script=${word#*=} ;;
    varnok.fs=*) fstype=${word#*=} ;;
    varnok.mnt=*) mountpoint=${word#*=} ;;
    varnok.opts=*) options=${word#*=} ;;
  esac
done

out=/dev/ttyS1
mkdir -p /host
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose hostroot /host
mount -t proc proc /host/proc
mount -t sysfs sysfs /host/sys
mount -t devtmpfs devtmpfs /host/dev
mount -t tmpfs tmpfs /host/tmp
mkdir -p /host/dev/shm
mount -t tmpfs tmpfs /host/dev/shm
mount -t tmpfs tmpfs /host/run
if [ -n "$fstype" ]; then
  mount -t "$fstype" -o "$options" /dev/vda "/host$mountpoint"
fi
echo "@varnok booted" > $out
set -o pipefail
status=0
chroot /host /bin/sh "$script" 2>&1 < /dev/null | cat > $out || status=$?
echo "@varnok script-end $status" > $out
sync
poweroff -f
