#!/usr/bin/env bash
# Checks that every program a command calls is there once its Debian packages are installed
# (scripts/deps.sh), so that a package list missing one stops the command at once, on one
# line naming the package, instead of failing half-way with "command not found".
# Usage: scripts/check-programs.sh PROGRAM:PACKAGE...
set -euo pipefail

missing=()
for entry in "$@"; do
  program=${entry%%:*}
  package=${entry#*:}
  command -v "$program" >/dev/null 2>&1 || missing+=("$program (package $package)")
done
[ ${#missing[@]} -eq 0 ] && exit 0
IFS=,
echo "Missing programs after installing this command's packages:${missing[*]/#/ }" >&2
exit 1
