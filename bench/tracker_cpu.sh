#!/usr/bin/env bash
# CPU use of the running program while it tracks a window that does not
# change: the Release binary on a private Xvfb with openbox, tracking started
# at launch (auto_start_enabled), one fixture window in front, the idle
# threshold above the span so the user counts as present throughout. Prints the
# process's own CPU time over the measured span as a share of one core.
# Usage: bench/tracker_cpu.sh [seconds]   (default 60)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
span="${1:-60}"
build="$here/build-bench"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEMPOVIA_BUILD_TESTS=OFF \
  -DTEMPOVIA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel --target tempovia >/dev/null
fixture_build="$here/build-bench-fixture"
cmake -S "$here" -B "$fixture_build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$fixture_build" --parallel --target platform_fixture_window >/dev/null

# shellcheck source=bench/private_display.sh
source "$here/bench/private_display.sh"
mkfifo "$work/fixture_in"
"$fixture_build/tests/platform_fixture_window" --title "report.txt - Editor" <"$work/fixture_in" >"$work/fixture_out" &
pids+=($!)
exec 4>"$work/fixture_in"
for _ in $(seq 50); do grep -q ready "$work/fixture_out" 2>/dev/null && break; sleep 0.1; done
window="$(awk '/ready/ {print $2}' "$work/fixture_out")"
xdotool windowactivate --sync "$window"

export APPDATA="$work/appdata"
mkdir -p "$APPDATA/Tempovia/data"
printf '{\n  "auto_start_enabled": true,\n  "idle_threshold_min": 30\n}\n' >"$APPDATA/Tempovia/data/config.json"
"$build/src/tempovia" --minimized >/dev/null 2>&1 &
app=$!
pids+=($app)
sleep 5 # start-up done, tracking under way

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz="$(getconf CLK_TCK)"
t0="$(ticks "$app")"
sleep "$span"
t1="$(ticks "$app")"
kill -0 "$app"
awk -v d="$((t1 - t0))" -v hz="$hz" -v s="$span" \
  'BEGIN { printf "tempovia CPU over %d s: %.2f s = %.3f %% of one core\n", s, d / hz, 100 * d / hz / s }'
db="$APPDATA/Tempovia/data/activity_data.db"
echo "audit: $(sqlcipher "$db" "SELECT group_concat(action_type) FROM audit_log" 2>/dev/null)"
if [ "${VERIFY:-0}" = 1 ]; then
  # Proof that the tracker thread follows the window: two retitles make two
  # sessions, which the storage's buffer writes out within a minute.
  echo "title 0 second title" >&4; sleep 2
  echo "title 0 third title" >&4; sleep 63
  echo "fixture: $(tr "\n" " " <"$work/fixture_out")"
  echo "sessions: $(sqlcipher "$db" "SELECT group_concat(window_title || ' ' || duration, ' | ') FROM activities" 2>/dev/null)"
fi
