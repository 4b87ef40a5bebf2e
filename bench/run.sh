#!/usr/bin/env bash
# Builds the benchmarks (Release) and prints their tables.
# Usage: bench/run.sh [filter-regex]   e.g. bench/run.sh storage
# The synthetic histories are kept in build-bench/bench-cache, or in the
# folder TEMPOVIA_BENCH_CACHE names.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install_deps.sh"
build="$here/build-bench"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTEMPOVIA_BUILD_TESTS=OFF -DTEMPOVIA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel ${TEMPOVIA_JOBS:-}
filter="${1:-}"
export QT_QPA_PLATFORM=offscreen
tmp_appdata="$(mktemp -d)"
trap 'rm -rf "$tmp_appdata"' EXIT
export APPDATA="$tmp_appdata"
for exe in "$build"/bench/bench_*; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue
  name="$(basename "$exe")"
  if [ -n "$filter" ] && ! [[ "$name" =~ $filter ]]; then continue; fi
  echo "=== $name"
  "$exe" --benchmark_counters_tabular=true
  echo
done
