#!/usr/bin/env bash
# Builds the browser game, unpacks it and serves it on this machine only (127.0.0.1, a free
# port); prints the address to open. Ctrl+C stops the server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build-web.sh" >/dev/null

site="$root/build-web/play"
rm -rf "$site"
mkdir -p "$site"
cmake -E chdir "$site" cmake -E tar xf "$root/dist/quillmoor-web.zip"
# Debian's Python: its http.server serves .wasm with the type browsers want.
exec /usr/bin/python3 "$root/web/serve.py" "$site/quillmoor-web"
