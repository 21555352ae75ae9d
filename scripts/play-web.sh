#!/usr/bin/env bash
# Builds the browser game, unpacks it and serves it on this machine (127.0.0.1, port 8960 on
# every run, so that a tab left open from the last run is the same game to the browser; a free
# port, said so, only when that one is taken); prints the address to open. Ctrl+C stops it.
# With --lan it serves on the machine's network address as well (one on the local network,
# not a VPN's: web/lan_address.py; naming the others when there are several), and prints that
# address (and a QR code of it) for a phone on the same network; --address ADDRESS serves there
# instead, an IPv6 address too. --port PORT serves on that port instead of 8960.
# Usage: scripts/play-web.sh [--lan [--address ADDRESS]] [--port PORT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lan=no
address=
port=()
while [ $# -gt 0 ]; do
  case "$1" in
    --lan) lan=yes ;;
    --address) address=${2:?--address needs an address}; shift ;;
    --port) port=(--port "${2:?--port needs a port}"); shift ;;
    *) echo "usage: $0 [--lan [--address ADDRESS]] [--port PORT]" >&2; exit 2 ;;
  esac
  shift
done
source "$root/scripts/packages.sh"
source "$root/scripts/dist.sh"
needs WEB_PLAY
"$root/scripts/build-web.sh" >/dev/null

site="$root/build-web/play"
unpack_dist quillmoor-web "$site"

also=()
if [ "$lan" = yes ]; then
  if [ -z "$address" ]; then
    address=$(/usr/bin/python3 "$root/web/lan_address.py")
  fi
  also=(--also "$address")
fi
# Debian's Python: its http.server serves .wasm with the type browsers want. The QR code is
# drawn from the address the server prints, once it prints it.
/usr/bin/python3 -u "$root/web/serve.py" "$site/quillmoor-web" "${also[@]}" "${port[@]}" |
  while IFS= read -r line; do
    echo "$line"
    case "$line" in
      "On the network: "*)
        echo "Open it on a phone on the same network (the game needs no https there):"
        qrencode -t UTF8 "${line#On the network: }"
        ;;
    esac
  done
