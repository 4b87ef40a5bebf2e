#!/usr/bin/env bash
# The cost of the global hotkeys and the floating overlay in the running
# program: the Release binary on a private Xvfb with openbox, tracking stopped,
# the window in the tray.
#  1. CPU over an idle span with the hotkeys registered and the overlay shown,
#     beside the same span with hotkeys off and no overlay (the baseline);
#     the process's own user + system time from /proc/<pid>/stat.
#  2. How long a press takes to reach its action: Ctrl+Alt+Shift+T sent with
#     xdotool (no pauses between the chord's keys), timed until /health
#     answers the new tracking state (20 presses, median), beside the same
#     chord on a key nobody holds plus one /health answer (the baseline).
# Usage: bench/hotkeys_overlay.sh [seconds]   (default 60)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
span="${1:-60}"
build="$here/build-bench"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEMPOVIA_BUILD_TESTS=OFF \
  -DTEMPOVIA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel 8 --target tempovia >/dev/null

# shellcheck source=bench/private_display.sh
source "$here/bench/private_display.sh"

port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz="$(getconf CLK_TCK)"

# run <name> <hotkeys_enabled> <show_overlay>: starts the program, measures, leaves it running in $app.
start_program() {
  export APPDATA="$work/$1"
  mkdir -p "$APPDATA/Tempovia/data"
  printf '{\n  "hotkeys_enabled": %s,\n  "show_overlay": %s,\n  "local_api_enabled": true,\n  "local_api_port": %s,\n  "api_token": "bench-token"\n}\n' \
    "$2" "$3" "$port" >"$APPDATA/Tempovia/data/config.json"
  "$build/src/tempovia" --minimized >/dev/null 2>&1 &
  app=$!
  pids+=($app)
  for _ in $(seq 100); do curl -s "http://127.0.0.1:$port/health" >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 5 # start-up done
}
idle_cpu() {
  local t0 t1
  t0="$(ticks "$app")"
  sleep "$span"
  t1="$(ticks "$app")"
  awk -v d="$((t1 - t0))" -v hz="$hz" -v s="$span" -v what="$1" \
    'BEGIN { printf "%-44s %.2f s CPU over %d s\n", what, d / hz, s }'
}
stop_program() {
  kill "$app"
  wait "$app" 2>/dev/null || true
}

start_program baseline false false
idle_cpu "idle, hotkeys off, no overlay (baseline):"
stop_program

start_program measured true true
xwininfo -name "Tempovia Overlay" | grep -q IsViewable || { echo "the overlay is not shown" >&2; exit 1; }
idle_cpu "idle, hotkeys on, overlay shown:"

python3 - "$port" <<'PY'
import json, statistics, subprocess, sys, time, urllib.request

port = sys.argv[1]

def tracking():
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/health", timeout=5) as r:
        return json.load(r)["tracking"]

# xdotool without its default 12 ms pauses between the keys of a chord.
def press(chord):
    subprocess.run(["xdotool", "key", "--delay", "0", chord], check=True)

total, after = [], []
for _ in range(20):
    before = tracking()
    t0 = time.perf_counter()
    press("ctrl+alt+shift+t")
    t1 = time.perf_counter()
    while tracking() == before:
        if time.perf_counter() - t0 > 10:
            sys.exit("a press did not reach its action")
    t2 = time.perf_counter()
    total.append((t2 - t0) * 1000)
    after.append((t2 - t1) * 1000)
    time.sleep(0.3)
base = []
for _ in range(20):
    t0 = time.perf_counter()
    press("ctrl+alt+shift+y")  # the same chord on a key nobody holds
    tracking()
    base.append((time.perf_counter() - t0) * 1000)
    time.sleep(0.1)
print(f"press to action, xdotool to the REST answer (median of 20): {statistics.median(total):.1f} ms "
      f"(min {min(total):.1f}, max {max(total):.1f})")
print(f"  of which after xdotool returned (median):                 {statistics.median(after):.1f} ms")
print(f"same chord unheld + one /health answer (baseline):          {statistics.median(base):.1f} ms")
PY
stop_program
