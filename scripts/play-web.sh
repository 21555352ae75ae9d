#!/usr/bin/env bash
# Builds the browser game, unpacks it and serves it on this machine (127.0.0.1, a free port);
# prints the address to open. Ctrl+C stops the server.
# With --lan it serves on the machine's network address as well, and prints that address (and
# a QR code of it) for a phone on the same network; --address ADDRESS serves there instead of
# the machine's own network address.
# Usage: scripts/play-web.sh [--lan [--address ADDRESS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lan=no
address=
while [ $# -gt 0 ]; do
  case "$1" in
    --lan) lan=yes ;;
    --address) address=${2:?--address needs an address}; shift ;;
    *) echo "usage: $0 [--lan [--address ADDRESS]]" >&2; exit 2 ;;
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
  # The first address the machine has on its network, as its own interfaces name it.
  address=${address:-$(hostname -I | cut -d' ' -f1)}
  if [ -z "$address" ]; then
    echo "This machine has no network address to serve on." >&2
    exit 1
  fi
  also=(--also "$address")
fi
# Debian's Python: its http.server serves .wasm with the type browsers want. The QR code is
# drawn from the address the server prints, once it prints it.
/usr/bin/python3 -u "$root/web/serve.py" "$site/quillmoor-web" "${also[@]}" |
  while IFS= read -r line; do
    echo "$line"
    case "$line" in
      "On the network: "*)
        echo "Open it on a phone on the same network (the game needs no https there):"
        qrencode -t UTF8 "${line#On the network: }"
        ;;
    esac
  done
