#!/usr/bin/env bash
# Times the frame's jobs in two builds side by side, the runs alternating so that the machine's load
# falls on both alike: a job's start (the DTM library registered and loaded: --until class) and an
# upload from the simulated device (--upload), each a whole quillon-frame process as a user starts
# it, in a folder and with a project of its own. The class registry is each build's own, kept from
# run to run as a user's is (a first run of each job, not counted, fills it); with FRESH=1 in the
# environment every run has a new one, as a user's first job has. Prints each run's wall-clock and
# CPU milliseconds (user and system, the process's children included), then the medians and the
# second build's differences.
#
#   bench/frame/compare-jobs.sh BEFORE AFTER [RUNS]    BEFORE, AFTER: optimised build folders
#
# On a machine of several cores, `taskset -c N` before the script keeps every run on one core.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BEFORE_BUILD AFTER_BUILD [RUNS]" >&2
  exit 2
fi
runs=${3:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for build in "$1" "$2"; do
  [ -x "$build/frame/quillon-frame" ] || { echo "no $build/frame/quillon-frame" >&2; exit 1; }
  [ -f "$build/dtm/libQuillon.so" ] || { echo "no $build/dtm/libQuillon.so" >&2; exit 1; }
done

# The CPU seconds of this shell's ended children, user and system together (bash's `times`, which
# gives milliseconds; asked in this shell, not in a subshell, whose children are its own).
children_cpu() {
  times >"$work/times"
  awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%.6f\n", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$work/times"
}

# One job of a build, from a folder of its own: "wall_ms cpu_ms".
run() {
  local build=$1 job=$2 folder start end cpu_before cpu_after
  folder=$(mktemp -d "$work/job.XXXXXX")
  children_cpu >"$work/cpu"
  read -r cpu_before <"$work/cpu"
  start=$(date +%s%N)
  local registry="$work/$(basename "$(dirname "$build")").$(basename "$build").reg"
  [ "${FRESH:-0}" = 1 ] && registry="$folder/classes.reg"
  (cd "$folder" && exec env -u LD_LIBRARY_PATH LANG=C.UTF-8 "$build/frame/quillon-frame" \
      --register "$build/dtm/libQuillon.so" --registry "$registry" --project "$folder/p.qfp" \
      --timeout 10000 $job >"$folder/log" 2>&1) || { cat "$folder/log" >&2; exit 1; }
  end=$(date +%s%N)
  children_cpu >"$work/cpu"
  read -r cpu_after <"$work/cpu"
  awk -v w="$((end - start))" -v b="$cpu_before" -v a="$cpu_after" 'BEGIN { printf "%.1f %.1f\n", w / 1e6, (a - b) * 1000 }'
  rm -rf "$folder"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for job in "--until class" "--upload"; do
  name=${job//[- ]/}
  for build in "$1" "$2"; do run "$build" "$job" >/dev/null; done
  for i in $(seq "$runs"); do
    for side in before after; do
      build=$1
      [ "$side" = after ] && build=$2
      run "$build" "$job" >"$work/figures"
      figures=$(cat "$work/figures")
      read -r wall cpu <<<"$figures"
      echo "$job, run $i, $side: $wall ms wall, $cpu ms CPU"
      echo "$figures" >>"$work/$name.$side"
    done
  done
  for side in before after; do
    cut -d' ' -f1 "$work/$name.$side" | median >"$work/$name.$side.wall"
    cut -d' ' -f2 "$work/$name.$side" | median >"$work/$name.$side.cpu"
  done
  awk -v job="$job" -v runs="$runs" -v bw="$(cat "$work/$name.before.wall")" -v aw="$(cat "$work/$name.after.wall")" \
      -v bc="$(cat "$work/$name.before.cpu")" -v ac="$(cat "$work/$name.after.cpu")" 'BEGIN {
    printf "%s, medians of %d runs: before %.1f ms wall, %.1f ms CPU; after %.1f ms wall, %.1f ms CPU; after - before: %+.1f ms wall, %+.1f ms CPU\n", job, runs, bw, bc, aw, ac, aw - bw, ac - bc
  }'
done
