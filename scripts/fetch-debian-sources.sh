#!/usr/bin/env bash
# Unpacks Debian source packages into a new folder, from the same archives, suites and
# components this machine installs its binary packages from, so the build follows whatever
# mirror the machine is set up with. The machine's apt configuration and state stay as they
# were: the source lists, package lists and downloads live in a private folder.
# Usage: scripts/fetch-debian-sources.sh DEST PACKAGE...
set -euo pipefail
dest=${1:?usage: fetch-debian-sources.sh DEST PACKAGE...}
shift
[ $# -gt 0 ] || { echo "usage: fetch-debian-sources.sh DEST PACKAGE..." >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts" \
  "$work/src"

# Where this machine's apt reads its sources from (normally /etc/apt/sources.list and
# /etc/apt/sources.list.d/).
source_list="" source_parts=""
eval "$(apt-config shell source_list Dir::Etc::sourcelist/f source_parts Dir::Etc::sourceparts/d)"

# One-line entries: every "deb" line again as "deb-src", options and all.
one_line_as_source() {
  sed -nE 's/^[[:space:]]*deb(-src)?([[:space:]]+)/deb-src\2/p' "$1"
}

# deb822 entries: each enabled stanza, with its types set to sources and every other field
# (keys, options, continuation lines) kept.
deb822_as_source() {
  awk '
    function flush() {
      if (stanza != "" && typed && !disabled) { printf "%s\n", stanza }
      stanza = ""; typed = 0; disabled = 0
    }
    /^#/ { next }
    /^[[:space:]]*$/ { flush(); next }
    tolower($1) == "types:" {
      typed = 1
      stanza = stanza "Types: deb-src\n"; next
    }
    tolower($1) == "enabled:" && tolower($2) == "no" { disabled = 1 }
    { stanza = stanza $0 "\n" }
    END { flush() }
  ' "$1"
}

[ -f "$source_list" ] && one_line_as_source "$source_list" >"$work/apt/sources.list"
touch "$work/apt/sources.list"
shopt -s nullglob
for file in "$source_parts"*.list; do
  one_line_as_source "$file" >>"$work/apt/sources.list"
done
for file in "$source_parts"*.sources; do
  deb822_as_source "$file" >"$work/apt/parts/$(basename "$file")"
done
shopt -u nullglob
if ! grep -q . "$work/apt/sources.list" "$work/apt/parts/"* 2>/dev/null; then
  echo "This machine's apt configuration names no archive to take source packages from" >&2
  exit 1
fi

apt_options=(
  -o "Dir::Etc::SourceList=$work/apt/sources.list"
  -o "Dir::Etc::SourceParts=$work/apt/parts"
  -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::Cache=$work/apt/cache"
)
# apt downloads as its unprivileged user when that user can write where the files go.
chmod 755 "$work"
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
  chown _apt "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"
fi
echo "Fetching Debian's sources of $*" >&2
# An archive that serves no sources (a third-party binary repository) only warns here; a
# package found in none of them makes "apt-get source" fail below with its name.
apt-get "${apt_options[@]}" -qq update || echo "Some source indexes could not be fetched" >&2
(cd "$work/src" && apt-get "${apt_options[@]}" -qq source "$@" >/dev/null)

mkdir -p "$dest"
find "$work/src" -mindepth 1 -maxdepth 1 -type d -exec mv -t "$dest" {} +
