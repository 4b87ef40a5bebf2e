#!/usr/bin/env bash
# The endurance run: 90 simulated days of tracking (the real storage,
# classifier, engine, tracker thread and local API on the fake platform, the
# clock simulated), in Berlin's time across both daylight-saving changes,
# with the clock set back an hour and forward a day by hand, a full disk for
# one write, and the engine process killed (SIGKILL) and started again every
# ten days; once on a plain and once on an encrypted database. Prints a table
# for each; the exit code is 0 when both hold.
# Usage: bench/soak/run.sh [SEED]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
"$here/scripts/install_deps.sh"
build="$here/build-bench"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTEMPOVIA_BUILD_TESTS=OFF -DTEMPOVIA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel --target tempovia_soak
seed="${1:-42}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TZ=Europe/Berlin
# Days 1-40 from 10 March (spring change on day 21), the machine off until
# 6 October, days 41-90 from then (autumn change on day 61); the clock set
# back an hour on day 55 and a day forward on day 73; kills on days 11, 21,
# ... 81 (and at the end of the first stretch).
spec=(--stretch 2025-03-10:40 --stretch 2025-10-06:50
      --step 55@11:00=-3600 --step 73@15:00=86400 --disk-full 5@10:30
      --kills 11,21,31,51,61,71,81 --seed "$seed")
status=0
"$build/bench/soak/tempovia_soak" run --work "$work/plain" --label plain "${spec[@]}" | grep -v '^\[' || status=1
echo
"$build/bench/soak/tempovia_soak" run --work "$work/encrypted" --label encrypted --encrypted "${spec[@]}" | grep -v '^\[' || status=1
exit $status
