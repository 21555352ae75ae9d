#!/usr/bin/env bash
# A one-off check, not part of CI, that a README command works alone on a fresh Debian 12
# machine: runs it as root in a clean Debian 12 root made with debootstrap from the archive
# this machine's apt installs from, holding nothing but the committed tree, and times it.
# The clean root is made once (ROOTS/base) and copied afresh for every run (ROOTS/NAME).
# With --until-window the command is a game that keeps running: it is given an X display
# and counts as done once a window titled Quillmoor shows there; then it is ended.
# Usage: scripts/fresh-root-run.sh [--until-window] ROOTS NAME COMMAND...
#   e.g. scripts/fresh-root-run.sh /work/fresh-root windows scripts/test-windows.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
until_window=false
if [ "${1:-}" = "--until-window" ]; then
  until_window=true
  shift
fi
roots=${1:?usage: fresh-root-run.sh [--until-window] ROOTS NAME COMMAND...}
name=${2:?usage: fresh-root-run.sh [--until-window] ROOTS NAME COMMAND...}
shift 2
[ $# -gt 0 ] || { echo "usage: fresh-root-run.sh [--until-window] ROOTS NAME COMMAND..." >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "fresh-root-run.sh makes and enters a root: run it as root" >&2; exit 1; }
source "$root/scripts/packages.sh"
needs FRESH_ROOT
source "$root/scripts/virtual-desktop.sh"

if [ ! -d "$roots/base" ]; then
  # The archive this machine installs Debian 12 from, as its apt configuration names it.
  # shellcheck disable=SC2016 # apt's own $(FIELD) placeholders
  archive=$(apt-get indextargets --format '$(REPO_URI) $(CODENAME)' |
    awk '$2 == "bookworm" { print $1; exit }')
  [ -n "$archive" ] || { echo "this machine's apt names no Debian 12 archive" >&2; exit 1; }
  debootstrap bookworm "$roots/base.partial" "$archive" >"$roots/debootstrap.log"
  mv "$roots/base.partial" "$roots/base"
fi

target="$roots/$name"
rm -rf "$target"
cp -a "$roots/base" "$target"
# The machine's own apt sources (in place of the one debootstrap wrote) and name resolution,
# as a new machine on this network has.
rm -f "$target/etc/apt/sources.list"
shopt -s nullglob
for sources in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  cp "$sources" "$target/etc/apt/sources.list.d/"
done
shopt -u nullglob
if [ -f /etc/apt/sources.list ]; then cp /etc/apt/sources.list "$target/etc/apt/"; fi
cp -L /etc/resolv.conf "$target/etc/resolv.conf"
mkdir "$target/quillmoor"
git -C "$root" archive HEAD | tar -x -C "$target/quillmoor"

mounted=()
mount_into() { # mount_into WHERE MOUNT-ARGUMENTS...
  mkdir -p "$target/$1"
  mount "${@:2}" "$target/$1"
  mounted=("$target/$1" "${mounted[@]}")
}
command_pid=""
# shellcheck disable=SC2317  # run by the EXIT trap
finish() {
  if [ -n "$command_pid" ]; then
    kill "$command_pid" 2>/dev/null || true
    wait "$command_pid" 2>/dev/null || true
  fi
  stop_virtual_desktop
  for path in "${mounted[@]}"; do umount -R "$path" 2>/dev/null || umount -lR "$path" || true; done
}
trap finish EXIT
mount_into proc -t proc proc
mount_into sys --rbind /sys
mount_into dev --rbind /dev
mount --make-rslave "$target/dev"
mount --make-rslave "$target/sys"
environment=(HOME=/root LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
if $until_window; then
  start_virtual_desktop "$roots/$name-desktop"
  mount_into tmp/.X11-unix --bind /tmp/.X11-unix
  environment+=(DISPLAY="$DISPLAY")
fi

log="$roots/$name.log"
start=$SECONDS
chroot "$target" /usr/bin/env -i "${environment[@]}" /bin/bash -c 'cd /quillmoor && exec "$@"' \
  command "$@" >"$log" 2>&1 &
command_pid=$!
status=0
if $until_window; then
  # The game shows its window, or the command ends without one.
  until xdotool search --onlyvisible --name '^Quillmoor$' >/dev/null 2>&1; do
    if ! kill -0 "$command_pid" 2>/dev/null; then
      wait "$command_pid" || status=$?
      echo "$name: $* ended (status $status) before a Quillmoor window showed, after" \
        "$((SECONDS - start)) s; log: $log"
      exit 1
    fi
    sleep 1
  done
  echo "$name: $* showed its window after $((SECONDS - start)) s; log: $log"
  exit 0
fi
wait "$command_pid" || status=$?
command_pid=""
echo "$name: $* ended with status $status after $((SECONDS - start)) s; log: $log"
tail -n 3 "$log"
exit "$status"
