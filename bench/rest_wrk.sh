#!/usr/bin/env bash
# Load test of the local API: wrk on loopback for 10 s against GET /status
# with the token, while the engine tracks (bench_rest --serve). Prints wrk's
# table with its latency percentiles and the server's memory over the run.
# Usage: bench/rest_wrk.sh [seconds] [connections]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
duration="${1:-10}"
connections="${2:-8}"
command -v wrk >/dev/null || "$here/scripts/install_deps.sh"
build="$here/build-bench"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTEMPOVIA_BUILD_TESTS=OFF -DTEMPOVIA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel 8 --target bench_rest >/dev/null

port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')"
log="$(mktemp)"
export QT_QPA_PLATFORM=offscreen
"$build/bench/bench_rest" --serve "$port" "$((duration + 8))" >"$log" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 1 50); do
  curl -s "http://127.0.0.1:$port/health" >/dev/null 2>&1 && break
  sleep 0.1
done
# A short warm-up, then the measured run.
wrk -t2 -c"$connections" -d2s -H "Authorization: Bearer bench-token" "http://127.0.0.1:$port/status" >/dev/null
rss_before="$(awk '/VmRSS/ {print $2}' "/proc/$server/status")"
wrk -t2 -c"$connections" -d"${duration}s" --latency -H "Authorization: Bearer bench-token" \
  "http://127.0.0.1:$port/status"
rss_after="$(awk '/VmRSS/ {print $2}' "/proc/$server/status")"
echo "server RSS: ${rss_before} KiB before the run, ${rss_after} KiB after"
