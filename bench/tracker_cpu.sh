#!/usr/bin/env bash
# CPU use of the running program while it tracks a window that does not
# change, beside its baseline: a C loop (bench/programs/x11_title_loop.c) that
# reads _NET_ACTIVE_WINDOW and the active window's title once a second and
# does nothing else. Both run at once on a private Xvfb with openbox, one
# fixture window in front; the program is the Release binary, tracking from
# its start (auto_start_enabled), the idle threshold above the span so the
# user counts as present throughout.
#
# Each case runs the program in a data folder of its own:
#   tray  / empty   started with --minimized (the window never shown), no history
#   tray  / year    the same over a synthetic year ending today (~685 sessions today)
#   iconified / empty the window shown, then minimized, no history
#   iconified / year  the same over the year
#   shown / empty   the window shown (the dashboard, Today), the local API on
#   shown / year    the same over the year
# Over the measured span it takes, from /proc/<pid>/task/*/schedstat, the
# nanoseconds every thread ran on a CPU and the number of times a thread was
# put on a CPU (its wake-ups), for the program and for the loop over the same
# span; it prints both as a share of one core and per second, with the ratio
# (THREADS=1: each case's threads too).
# Usage: bench/tracker_cpu.sh [seconds]   (default 60)
#        CASES="tray/empty shown/year" bench/tracker_cpu.sh 30
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
span="${1:-60}"
cases="${CASES:-tray/empty tray/year iconified/empty iconified/year shown/empty shown/year}"
settle="${SETTLE:-12}" # seconds after the launch before the span starts
build="$here/build-bench"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEMPOVIA_BUILD_TESTS=OFF \
  -DTEMPOVIA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel 4 --target tempovia x11_title_loop platform_fixture_window make_history >/dev/null

# shellcheck source=bench/private_display.sh
source "$here/bench/private_display.sh"
mkfifo "$work/fixture_in"
"$build/bench/platform_fixture_window" --title "report.txt - Editor" <"$work/fixture_in" >"$work/fixture_out" &
pids+=($!)
exec 4>"$work/fixture_in"
for _ in $(seq 50); do grep -q ready "$work/fixture_out" 2>/dev/null && break; sleep 0.1; done
window="$(awk '/ready/ {print $2}' "$work/fixture_out")"
xdotool windowactivate --sync "$window"

# The year, made once and copied into each case's folder.
if [[ " $cases " == *"/year "* ]]; then
  mkdir -p "$work/year/Tempovia/data"
  APPDATA="$work/year" "$build/bench/make_history" 365 | sed 's/^/history: /'
fi

"$build/bench/x11_title_loop" &
loop=$!
pids+=($loop)

# "<tid> <ns on a CPU> <times put on a CPU> <name>" of every thread of a
# process, one line per thread.
threads() {
  local f tid a b c name
  for f in /proc/"$1"/task/*/schedstat; do
    tid="${f#/proc/"$1"/task/}"
    tid="${tid%/schedstat}"
    name="$(tr -c '[:alnum:]_.:\n-' '_' <"/proc/$1/task/$tid/comm" 2>/dev/null)" || name=gone
    read -r a b c <"$f" 2>/dev/null && echo "$tid $a $c ${name:-?}"
  done
}
# Per thread name: the share of one core and the wake-ups per second.
by_thread() {
  awk -v s="$span" 'NR == FNR { ns[$1] = $2; n[$1] = $3; next }
       { dns[$4] += $2 - ($1 in ns ? ns[$1] : 0); dn[$4] += $3 - ($1 in n ? n[$1] : 0) }
       END { for (t in dns) if (dn[t] > 0) printf "    %-18s %8.4f %% %8.2f w/s\n", t, 100 * dns[t] / 1e9 / s, dn[t] / s }' "$1" "$2" |
    sort -k2 -g -r
}
# Sums the growth of each thread between two samples (a thread born in
# between counts from zero).
growth() {
  awk 'NR == FNR { ns[$1] = $2; n[$1] = $3; next }
       { dns += $2 - ($1 in ns ? ns[$1] : 0); dn += $3 - ($1 in n ? n[$1] : 0) }
       END { printf "%d %d\n", dns, dn }' "$1" "$2"
}

results=()
for c in $cases; do
  view="${c%/*}"
  history="${c#*/}"
  appdata="$work/app-${view}-${history}"
  mkdir -p "$appdata/Tempovia/data"
  if [ "$history" = year ]; then
    cp "$work/year/Tempovia/data/activity_data.db" "$appdata/Tempovia/data/"
  fi
  api=false
  [ "$view" = shown ] && api=true
  port=$((7300 + ${#results[@]}))
  printf '{\n  "auto_start_enabled": true,\n  "idle_threshold_min": 30,\n  "local_api_enabled": %s,\n  "local_api_port": %d\n}\n' \
    "$api" "$port" >"$appdata/Tempovia/data/config.json"
  args=()
  [ "$view" = tray ] && args+=(--minimized)
  APPDATA="$appdata" "$build/src/tempovia" "${args[@]}" >/dev/null 2>&1 &
  app=$!
  pids+=($app)
  sleep 3
  if [ "$view" != tray ]; then
    # The mapped window: Qt's client leader, 1 x 1 and never mapped, has the same name.
    main="$(xdotool search --sync --onlyvisible --pid "$app" --name '^Tempovia$' | head -n1)"
    [ "$view" = iconified ] && xdotool windowminimize --sync "$main"
  fi
  # The fixture in front again (the program's window took the focus).
  xdotool windowactivate --sync "$window"
  sleep "$settle"
  threads "$app" >"$work/app0"
  threads "$loop" >"$work/loop0"
  sleep "$span"
  threads "$app" >"$work/app1"
  threads "$loop" >"$work/loop1"
  kill -0 "$app"
  read -r app_ns app_n < <(growth "$work/app0" "$work/app1")
  read -r loop_ns loop_n < <(growth "$work/loop0" "$work/loop1")
  results+=("$c $app_ns $app_n $loop_ns $loop_n")
  if [ "${THREADS:-0}" = 1 ]; then
    echo "$c, by thread:"
    by_thread "$work/app0" "$work/app1"
  fi
  if [ "${VERIFY:-0}" = 1 ]; then
    db="$appdata/Tempovia/data/activity_data.db"
    echo "$c audit: $(sqlcipher "$db" "SELECT group_concat(action_type) FROM audit_log" 2>/dev/null)"
  fi
  kill "$app"
  wait "$app" 2>/dev/null || true
done

echo
printf "tracking an unchanging window for %d s (the C loop alongside over the same span)\n" "$span"
printf "%-16s %10s %10s %7s %10s %10s %7s\n" case "CPU %" "loop %" ratio "wakes/s" "loop w/s" ratio
for r in "${results[@]}"; do
  read -r c app_ns app_n loop_ns loop_n <<<"$r"
  awk -v c="$c" -v ans="$app_ns" -v an="$app_n" -v lns="$loop_ns" -v ln="$loop_n" -v s="$span" 'BEGIN {
    ap = 100 * ans / 1e9 / s; lp = 100 * lns / 1e9 / s
    printf "%-16s %10.4f %10.4f %6.1fx %10.2f %10.2f %6.2fx\n", c, ap, lp, (lp > 0 ? ap / lp : 0),
           an / s, ln / s, (ln > 0 ? an / ln : 0) }'
done
echo "(targets: tray and iconified at most 2x the loop's CPU and 1.5x its wake-ups; shown with the local API at most 0.3 % of a core)"
