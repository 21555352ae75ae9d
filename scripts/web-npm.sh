#!/usr/bin/env bash
# Installs what the browser build and its benchmark take from npm (tools/web-npm/package.json:
# terser and html-minifier-terser, which shrink the page for the zip, and Lighthouse) into
# tools/web-npm/node_modules, exactly as tools/web-npm/package-lock.json pins them: `npm ci`
# checks every package it downloads against the lock's integrity hash, and runs no install
# script of theirs. Installs again only when the lock changed.
# Usage: scripts/web-npm.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
if ! command -v npm >/dev/null; then
  "$root/scripts/deps.sh" npm
fi
needs WEB_NPM
tools="$root/tools/web-npm"
# The browser suite and the benchmark may both build at once: one installs, the other waits.
exec {lock}>"$tools/.install-lock"
flock "$lock"
installed="$tools/node_modules/.quillmoor-installed-lock"
if cmp -s "$tools/package-lock.json" "$installed"; then
  exit 0
fi
npm ci --prefix "$tools" --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null
cp "$tools/package-lock.json" "$installed"
