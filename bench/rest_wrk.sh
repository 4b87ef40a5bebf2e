#!/usr/bin/env bash
# Load test of the local API: wrk on loopback against GET /status with the
# token while the engine tracks (bench_rest --serve), once with an empty day
# and once with a day of 700 stored sessions, in the same run, each beside
# GET /health on the same server (the baseline). Prints wrk's table with its
# latency percentiles for each, the server's memory over each run, and a
# summary line per run.
# Usage: bench/rest_wrk.sh [seconds] [connections] [stored sessions of the full day]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
duration="${1:-10}"
connections="${2:-8}"
full_day="${3:-700}"
command -v wrk >/dev/null || "$here/scripts/install_deps.sh"
build="$here/build-bench"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTEMPOVIA_BUILD_TESTS=OFF -DTEMPOVIA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel 8 --target bench_rest >/dev/null
export QT_QPA_PLATFORM=offscreen

summary=()
server=""
log=""
out=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -f "$log" "$out"
}
trap cleanup EXIT

for stored in 0 "$full_day"; do
  port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')"
  log="$(mktemp)"
  out="$(mktemp)"
  "$build/bench/bench_rest" --serve "$port" "$((duration + 30))" "$stored" >"$log" 2>/dev/null &
  server=$!
  for _ in $(seq 1 300); do
    curl -s "http://127.0.0.1:$port/health" >/dev/null 2>&1 && break
    sleep 0.1
  done
  # /health (no engine work, no masking) first: the server's own floor on
  # this machine at this moment, the baseline of /status.
  for path in /health /status; do
    echo "=== GET $path, $(grep -m1 "serving on" "$log")"
    # A short warm-up, then the measured run.
    wrk -t2 -c"$connections" -d2s -H "Authorization: Bearer bench-token" "http://127.0.0.1:$port$path" >/dev/null
    rss_before="$(awk '/VmRSS/ {print $2}' "/proc/$server/status")"
    wrk -t2 -c"$connections" -d"${duration}s" --latency -H "Authorization: Bearer bench-token" \
      "http://127.0.0.1:$port$path" | tee "$out"
    rss_after="$(awk '/VmRSS/ {print $2}' "/proc/$server/status")"
    echo "server RSS: ${rss_before} KiB before the run, ${rss_after} KiB after"
    echo
    rps="$(awk '/Requests\/sec/ {print $2}' "$out")"
    p50="$(awk '$1 == "50%" {print $2}' "$out")"
    p99="$(awk '$1 == "99%" {print $2}' "$out")"
    errors="$(awk '/Socket errors|Non-2xx/ {printf "%s ", $0}' "$out")"
    summary+=("$(printf '%-8s %-18s %12s req/s   p50 %-9s p99 %-9s %s' "$path" "stored today: $stored" "$rps" "$p50" "$p99" "$errors")")
  done
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=""
  rm -f "$log" "$out"
  log=""
  out=""
done
echo "=== summary (${connections} connections, ${duration} s each)"
printf '%s\n' "${summary[@]}"
