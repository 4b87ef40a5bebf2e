# Sourced by the benchmark scripts: a scratch folder `$work`, a private Xvfb
# display with openbox as DISPLAY, and `pids`, the processes started, ended in
# reverse order (with the folder removed) when the script exits. A script may
# add its own processes to `pids`, and set `cleanup_signal` before sourcing
# to end them with another signal than TERM.
work="$(mktemp -d)"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -"${cleanup_signal:-TERM}" "${pids[$i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1
