#!/usr/bin/env bash
# Seconds of finished sessions lost when the program is killed with SIGKILL
# while the user switches windows every PERIOD seconds: the real program on a
# private Xvfb with openbox, tracking from launch, two fixture windows brought
# to the front in turn; after a random span the program is killed and the
# sessions that reached the database are compared with the switches made.
# Every session but the first lasts PERIOD seconds, so the loss is the number
# of finished sessions missing from the database times PERIOD.
# Usage: bench/kill9_loss.sh BUILD_DIR PERIOD [RUNS]   (BUILD_DIR holds src/tempovia
#        and tests/platform_fixture_window)
set -euo pipefail
build="$(cd "$1" && pwd)"
period="$2"
runs="${3:-3}"

here="$(cd "$(dirname "$0")/.." && pwd)"
# What is left at the end (the display, the fixture) is killed outright.
cleanup_signal=KILL
# shellcheck source=bench/private_display.sh
source "$here/bench/private_display.sh"
mkfifo "$work/fixture_in"
"$build/tests/platform_fixture_window" --title "report.txt - Editor" --title "mail - Inbox" \
  <"$work/fixture_in" >"$work/fixture_out" &
pids+=($!)
exec 4>"$work/fixture_in"
for _ in $(seq 50); do grep -q ready "$work/fixture_out" 2>/dev/null && break; sleep 0.1; done
read -r -a windows <<<"$(awk '/ready/ {print $2, $3}' "$work/fixture_out")"

total_lost=0
worst=0
for run in $(seq "$runs"); do
  export APPDATA="$work/appdata-$run"
  mkdir -p "$APPDATA/Tempovia/data"
  printf '{\n  "auto_start_enabled": true,\n  "idle_threshold_min": 30\n}\n' >"$APPDATA/Tempovia/data/config.json"
  xdotool windowactivate --sync "${windows[0]}"
  QT_QPA_PLATFORM=xcb "$build/src/tempovia" --minimized >/dev/null 2>&1 &
  app=$!
  for _ in $(seq 100); do grep -q "Приложение запущено" "$APPDATA/Tempovia/data/app.log" 2>/dev/null && break; sleep 0.1; done
  sleep 2
  # A span of 70 to 160 s: the kill falls anywhere in the buffer's cycle.
  span=$((70 + RANDOM % 90))
  switches=0
  start=$(date +%s)
  while [ $(($(date +%s) - start + period)) -le "$span" ]; do
    sleep "$period"
    xdotool windowactivate "${windows[$(((switches + 1) % 2))]}"
    switches=$((switches + 1))
  done
  sleep 1.5 # the tracker's next pass has seen the last switch
  if ! kill -9 "$app" 2>/dev/null; then
    echo "period ${period} s, run ${run}: the program had ended before the kill; its log ends with:"
    tail -n 5 "$APPDATA/Tempovia/data/app.log"
    exit 1
  fi
  wait "$app" 2>/dev/null || true
  db="$APPDATA/Tempovia/data/activity_data.db"
  stored=$(sqlcipher "$db" "SELECT COUNT(*) FROM activities WHERE app_name != 'System Idle'" 2>/dev/null || echo 0)
  lost=$(((switches - stored) * period))
  [ "$lost" -lt 0 ] && lost=0
  echo "period ${period} s, run ${run}: ${switches} sessions finished, ${stored} stored, ${lost} s lost"
  total_lost=$((total_lost + lost))
  [ "$lost" -gt "$worst" ] && worst=$lost
done
awk -v t="$total_lost" -v r="$runs" -v w="$worst" -v p="$period" \
  'BEGIN { printf "period %d s: mean %.1f s lost, worst %d s, over %d kills\n", p, t / r, w, r }'
