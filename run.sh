#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts Tempovia.
# Usage: ./run.sh [--minimized]
# Without a display (no DISPLAY/WAYLAND_DISPLAY) the program runs under Xvfb.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install_deps.sh"
build="$here/build-release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEMPOVIA_BUILD_TESTS=OFF
cmake --build "$build" --parallel
exe="$build/src/tempovia"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  display=":$(( 90 + RANDOM % 400 ))"
  echo "No display found: starting Tempovia under Xvfb on $display (with openbox)."
  Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  helpers=("$!")
  # Whatever ends this script also ends the display, the window manager and
  # the session bus started for the program.
  trap 'kill "${helpers[@]}" 2>/dev/null || true' EXIT
  export DISPLAY="$display"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  helpers+=("$!")
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    eval "$(dbus-launch --sh-syntax)"
    helpers+=("$DBUS_SESSION_BUS_PID")
  fi
  # The program runs as a child rather than in this shell's place, so the
  # trap above still runs when it ends; a TERM or Ctrl+C for this script is
  # passed on to it, and it saves its session before the display goes.
  "$exe" "$@" &
  program=$!
  trap 'kill -TERM "$program" 2>/dev/null || true' TERM INT HUP
  status=0
  while kill -0 "$program" 2>/dev/null; do
    wait "$program" && status=0 || status=$?
  done
  exit "$status"
fi
exec "$exe" "$@"
