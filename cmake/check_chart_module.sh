#!/bin/sh
# Fails when the chart module needs a symbol that neither the program that
# loads it nor the module's own libraries define. Built with static layers,
# the module finds their symbols in the program, which has only the parts of
# them it uses itself: a need of the module's alone would fail at its load.
# Fails too when both define the same function or data (a layer linked into
# both: two logger registries, two of every singleton).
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
# Strong definitions only (inline functions and templates are weak), less
# the linker's own markers.
strong() {
  nm -D --defined-only "$1" | awk '$2 ~ /^[TDBR]$/ && $3 !~ /^(__bss_start|_edata|_end|_init|_fini)$/ { print $3 }' | sort -u
}
strong "$module" > "$tmp/module_defines"
strong "$program" > "$tmp/program_defines"
comm -12 "$tmp/module_defines" "$tmp/program_defines" > "$tmp/twice"
if [ -s "$tmp/twice" ]; then
  echo "$program and the chart module $module both define:" >&2
  sed 's/^/  /' "$tmp/twice" | head -20 >&2
  exit 1
fi
