#!/usr/bin/env bash
# The Windows zip as a player gets it: builds it, checks what only the zip can show (its
# listing; a GUI .exe that needs no DLL beyond Windows' own), runs the platform layer's own
# Windows cases (tests/windows/layer_checks.cpp), then plays the .exe under Wine
# (64-bit, a fresh prefix) with the end-to-end suite, every case that can apply to it. Ends
# with the suite's closing lines and "windows: N passed, N failed" for the zip's own checks
# and the suite's run together.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
source "$root/scripts/e2e-suite.sh"
source "$root/scripts/dist.sh"
source "$root/scripts/virtual-desktop.sh"
needs WINDOWS_TEST
"$root/scripts/build-windows.sh" >/dev/null
# The layer's own Windows cases, a console program beside the game's build.
cmake --build "$root/build-windows/game" --target quillmoor_windows_checks --parallel 2 >/dev/null
build_e2e_suite

work=$(mktemp -d)
cleanup() {
  # Only what this run started: the Wine processes of its own prefix.
  if [ -d "$work/prefix" ]; then WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
# check NAME EXPECTED GOT
check() {
  if [ "$2" = "$3" ]; then
    echo "PASS  $1"
    passed=$((passed + 1))
  else
    echo "FAIL  $1" >&2
    echo "      expected: $2" >&2
    echo "      got:      $3" >&2
    failed=$((failed + 1))
  fi
}

# --- The zip: what a player unpacks ---------------------------------------------------
name=quillmoor-windows-x86_64
unpack_dist "$name" "$work/zip"
app="$work/zip/$name"
check "the zip holds quillmoor.exe and the six images under 01_Images/" \
  "$( (echo quillmoor.exe && cd "$root" && ls 01_Images/*.png) | sort)" \
  "$(cd "$app" && find . -type f | sed 's|^\./||' | sort)"

headers=$(x86_64-w64-mingw32-objdump -p "$app/quillmoor.exe")
check "quillmoor.exe is a GUI program (subsystem 2, no console window)" 00000002 \
  "$(awk '/^Subsystem/ {print $2}' <<<"$headers")"
# Every DLL it imports must come with Windows itself: no SDL, libstdc++, libgcc or
# winpthread DLL is shipped beside it.
windows_dlls="advapi32.dll cfgmgr32.dll comdlg32.dll dinput8.dll dwmapi.dll gdi32.dll hid.dll
  imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll setupapi.dll shell32.dll
  shlwapi.dll user32.dll uxtheme.dll version.dll winmm.dll ws2_32.dll"
imports=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$headers")
check "quillmoor.exe imports some DLL" true "$([ -n "$imports" ] && echo true || echo false)"
check "quillmoor.exe needs no DLL beyond Windows' own" "" \
  "$(grep -vxF -f <(tr -s ' \n' '\n' <<<"$windows_dlls") <<<"$imports" || true)"

# --- The .exe under Wine, played by the end-to-end suite ---------------------------------
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer dialogs: the game needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >"$work/wineboot.log" 2>&1
wineserver -w

# --- The layer's own cases, before any game runs: the lock's name squatted by an object of
# another kind, and a stop that must leave no raw keyboard registration behind. -----------
# The program prints "PASS name" or "FAIL name<TAB>expected<TAB>got" per case, then "DONE".
# It opens the layer's window, so it runs on a desktop of its own, in a subshell that keeps
# that desktop's DISPLAY away from the suite below (each of its cases starts its own).
(
  trap stop_virtual_desktop EXIT
  start_virtual_desktop "$work/desktop"
  timeout 120 wine "$root/build-windows/game/quillmoor_windows_checks.exe" \
    >"$work/layer-checks.out" 2>"$work/layer-checks.log" || true
) || true
checks_done=false
while IFS=$'\t' read -r line expected got; do
  case "$line" in
    "PASS "*) check "layer: ${line#PASS }" passed passed ;;
    "FAIL "*) check "layer: ${line#FAIL }" "$expected" "$got" ;;
    DONE) checks_done=true ;;
  esac
done < <(tr -d '\r' <"$work/layer-checks.out")
check "the layer's checks ran to their end" true "$checks_done"
[ "$checks_done" = true ] || cat "$work/layer-checks.log" >&2

# Started from the unpacked folder, as a double-click would (01_Images is found relative to
# the working directory). A copy started while no other runs gets a fresh wineserver: Wine's
# own state from the copy before (the keys it last saw down) stays out of the next case. SDL
# is linked into the .exe, so its frames are counted from the window's drawing.
export QUILLMOOR_E2E_COMMAND="wine $app/quillmoor.exe" QUILLMOOR_E2E_DIRECTORY="$app" \
  QUILLMOOR_E2E_RESET="wineserver -k" QUILLMOOR_E2E_LIMITS="no-present-shim wine-keys-at-launch"
suite=passed
run_e2e_suite windows || suite=failed
check "the end-to-end suite passes every case that applies to the .exe" passed "$suite"
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
