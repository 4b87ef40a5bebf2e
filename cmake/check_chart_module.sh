#!/bin/sh
# Fails when the chart module needs a symbol that neither the program that
# loads it nor the module's own libraries define. Built with static layers,
# the module finds their symbols in the program, which has only the parts of
# them it uses itself: a need of the module's alone would fail at its load.
#   check_chart_module.sh <program> <module>
set -eu
program=$1
module=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
nm -D --undefined-only "$module" | awk '$1 == "U" { sub(/@.*/, "", $2); print $2 }' | sort -u > "$tmp/needed"
{
  nm -D --defined-only "$program"
  for lib in $(ldd "$module" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }'); do
    nm -D --defined-only "$lib"
  done
} | awk 'NF >= 3 { sub(/@.*/, "", $3); print $3 }' | sort -u > "$tmp/defined"
comm -23 "$tmp/needed" "$tmp/defined" > "$tmp/missing"
if [ -s "$tmp/missing" ]; then
  echo "$program lacks what the chart module $module needs of it:" >&2
  sed 's/^/  /' "$tmp/missing" >&2
  exit 1
fi
