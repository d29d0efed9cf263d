#!/usr/bin/env bash
# Times 1,000 DTMs' whole rounds (each created, initialised and released: bench_dtm's
# BM_OpenProject/1000, three projects of 1,000 DTMs a run) in two builds side by side: the runs
# alternate, so the machine's load falls on both alike. Prints each run's milliseconds per DTM, the
# frame thread's CPU milliseconds per DTM and the process's CPU seconds (user and system), then the
# medians and the second build's ratios.
#
#   bench/dtm/compare-builds.sh BEFORE AFTER [RUNS]    BEFORE, AFTER: optimised build folders
#
# On a machine of several cores, `taskset -c N` before the script keeps every run on one core.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BEFORE_BUILD AFTER_BUILD [RUNS]" >&2
  exit 2
fi
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run of a build: "ms_per_dtm cpu_ms_per_dtm user_seconds system_seconds".
run() {
  /usr/bin/time -f '%U %S' -o "$work/time" "$1/bench/bench_dtm" --benchmark_filter='BM_OpenProject/1000/' \
    --benchmark_format=json --benchmark_out="$work/out.json" >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
  local figure
  for figure in ms_per_dtm cpu_ms_per_dtm; do
    printf '%s ' "$(sed -n "s/.*\"$figure\": \([0-9.e+-]*\).*/\1/p" "$work/out.json" | head -n 1)"
  done
  cat "$work/time"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for build in "$1" "$2"; do
  [ -x "$build/bench/bench_dtm" ] || { echo "no $build/bench/bench_dtm" >&2; exit 1; }
done
for i in $(seq "$runs"); do
  for side in before after; do
    build=$1
    [ "$side" = after ] && build=$2
    figures=$(run "$build")
    echo "run $i $side: $figures" | awk '{ printf "%s %s %s %.4f ms per DTM, thread CPU %.4f ms per DTM, process CPU %.2f s user, %.2f s system\n", $1, $2, $3, $4, $5, $6, $7 }'
    echo "$figures" >>"$work/$side"
  done
done
for side in before after; do
  for column in 1 2 3 4; do cut -d' ' -f"$column" "$work/$side" | median >"$work/$side.$column"; done
done
m() { cat "$work/$1.$2"; }
awk -v runs="$runs" -v b="$(m before 1)" -v a="$(m after 1)" -v bt="$(m before 2)" -v at="$(m after 2)" \
    -v bu="$(m before 3)" -v au="$(m after 3)" -v bs="$(m before 4)" -v as="$(m after 4)" 'BEGIN {
  printf "medians of %d runs: before %.4f ms per DTM, thread CPU %.4f ms, process CPU %.2f s user %.2f s system\n", runs, b, bt, bu, bs
  printf "                    after  %.4f ms per DTM, thread CPU %.4f ms, process CPU %.2f s user %.2f s system\n", a, at, au, as
  printf "after / before: %.3f in time, %.3f in the thread'"'"'s CPU, %.3f in the process'"'"'s CPU\n", a / b, at / bt, (au + as) / (bu + bs)
}'
