#!/usr/bin/env bash
# Counts the instructions of one DTM's whole round (create, InitNew, Environment, information,
# device type, Config, release) with valgrind's callgrind, for machines whose processor gives
# bench_dtm no instruction counter. A count does not change with the machine's load.
#
#   scripts/count-instructions.sh [BUILD]    BUILD: an optimised build folder (build-release)
#
# bench_dtm opens a new project of 1 DTM and one of 100 DTMs, three times each after one DTM that
# loads the library and reads its files; the difference of the two programs' counts divided by the
# 297 DTMs between them is one DTM's round, without the start of the process.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
bench="$build/bench/bench_dtm"
goal=250000

if ! command -v valgrind >/dev/null; then
  echo "count-instructions: valgrind is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
if [ ! -x "$bench" ]; then
  echo "count-instructions: no $bench (build it with scripts/setup.sh --release)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The instructions callgrind counted in a run of bench_dtm over the projects the filter names.
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$bench" --benchmark_filter="$1" \
    >"$work/run.log" 2>&1 || { cat "$work/run.log" >&2; exit 1; }
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/run.log" | tail -n 1
}

one=$(count 'BM_OpenProject/1/')
hundred=$(count 'BM_OpenProject/100/')
per_dtm=$(( (hundred - one) / 297 ))
verdict="met"
[ "$per_dtm" -le "$goal" ] || verdict="NOT MET"
echo "instructions: $one with projects of 1 DTM, $hundred with projects of 100 DTMs"
echo "a DTM's whole round: $per_dtm instructions (goal <= $goal: $verdict)"
