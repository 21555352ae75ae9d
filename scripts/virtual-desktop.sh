# A private X desktop for the scripts that play the game: Xvfb on a free display number and
# openbox on it, both ready to use when start_virtual_desktop returns. Sourced.
# shellcheck shell=bash
#
#   start_virtual_desktop LOG_DIRECTORY [XVFB_OPTION...]
#       Starts both, each logging into LOG_DIRECTORY, and exports DISPLAY. Returns only once
#       the X server takes connections and openbox manages windows (it has set
#       _NET_SUPPORTING_WM_CHECK on the root window, and managed a probe window); after a
#       timeout it prints what did not come up and returns 1. Needs Xvfb (xvfb), openbox, and
#       xprop and xmessage (x11-utils).
#   stop_virtual_desktop
#       Stops what start_virtual_desktop started; harmless when nothing was started. Call it
#       from the script's own EXIT trap, or `trap stop_virtual_desktop EXIT`.
#
# VIRTUAL_DESKTOP_PREFIX, an array set after sourcing this file (empty by default), goes
# before both commands, for instance (nice -n -10).

VIRTUAL_DESKTOP_PREFIX=()
virtual_desktop_timeout_seconds=30
virtual_desktop_server_pid=""
virtual_desktop_manager_pid=""

# Waits until the command succeeds, the process given as $1 ends, or the timeout passes.
virtual_desktop_wait_for() {
  local pid=$1
  shift
  local deadline=$((SECONDS + virtual_desktop_timeout_seconds))
  until "$@"; do
    if ! kill -0 "$pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
      return 1
    fi
    sleep 0.1
  done
}

virtual_desktop_window_manager_is_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# openbox sets _NET_SUPPORTING_WM_CHECK a moment before it handles windows, and a window
# mapped in between is never managed (SDL then waits for ever for its window to be shown).
# A probe window that openbox lists as managed within half a second shows it is past that
# moment; the probe goes either way, and the caller tries again.
virtual_desktop_manages_a_probe() {
  xmessage -geometry 40x20+0+0 probe >/dev/null 2>&1 &
  local probe=$! managed=1
  for _ in 1 2 3 4 5; do
    if xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '0x'; then
      managed=0
      break
    fi
    sleep 0.1
  done
  kill "$probe" 2>/dev/null || true
  wait "$probe" 2>/dev/null || true
  return $managed
}

start_virtual_desktop() {
  local logs=$1
  shift
  mkdir -p "$logs"
  local display_file="$logs/display-number"
  : >"$display_file"
  # -displayfd: Xvfb picks a free display and writes its number once it takes connections.
  "${VIRTUAL_DESKTOP_PREFIX[@]}" Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp "$@" \
    3>"$display_file" 2>"$logs/xvfb.log" &
  virtual_desktop_server_pid=$!
  if ! virtual_desktop_wait_for "$virtual_desktop_server_pid" grep -q '^[0-9][0-9]*$' \
    "$display_file"; then
    echo "virtual desktop: Xvfb gave no display number within" \
      "$virtual_desktop_timeout_seconds s (log: $logs/xvfb.log)" >&2
    return 1
  fi
  DISPLAY=":$(head -n 1 "$display_file")"
  export DISPLAY

  # A home of its own, so openbox leaves the user's settings and cache alone.
  mkdir -p "$logs/openbox-home"
  HOME="$logs/openbox-home" "${VIRTUAL_DESKTOP_PREFIX[@]}" openbox --sm-disable \
    >"$logs/openbox.log" 2>&1 &
  virtual_desktop_manager_pid=$!
  if ! virtual_desktop_wait_for "$virtual_desktop_manager_pid" \
    virtual_desktop_window_manager_is_running ||
    ! virtual_desktop_wait_for "$virtual_desktop_manager_pid" virtual_desktop_manages_a_probe; then
    echo "virtual desktop: openbox did not take charge of $DISPLAY within" \
      "$virtual_desktop_timeout_seconds s (log: $logs/openbox.log)" >&2
    return 1
  fi
}

stop_virtual_desktop() {
  local pid
  for pid in $virtual_desktop_manager_pid $virtual_desktop_server_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  virtual_desktop_manager_pid=""
  virtual_desktop_server_pid=""
}
