#!/usr/bin/env bash
# Fuzzes the targets of a fuzz build one after another, each for the given seconds:
#
#   scripts/run-fuzz.sh BUILD_DIR SECONDS [TARGET...]     (every target when none is named)
#
# Each target starts from its seed corpus and the inputs that once failed (fuzz/corpus/<name>,
# fuzz/regressions/<name>, read only) and grows a corpus of its own in BUILD_DIR/fuzz/corpus/<name>.
# An input that crashes, breaks a target's rule, leaks or runs longer than a second is written to
# BUILD_DIR/fuzz/artifacts/<name>/; the script ends with a failure when any target found one. The
# last line of each run gives its executions and their rate.
#
# FUZZ_TIMEOUT (seconds, default 1) is the time after which an input counts as hanging. On a
# machine that is busy with other work, a DTM target's sound input can take longer than a second of
# wall time (the sanitizers slow it several times and it waits its turn for a core), so long runs
# beside other work set it higher; the replay of the grown corpus in the plain build then shows the
# slowest input on its own.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$1
seconds=$2
shift 2
# libFuzzer takes a time of 0 as no limit at all.
[ "$seconds" -ge 1 ] 2>/dev/null || { echo "run-fuzz: SECONDS must be a whole number of at least 1" >&2; exit 2; }
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build_dir"/fuzz/fuzz_*; do [ -x "$program" ] && targets+=("$(basename "$program" | sed 's/^fuzz_//')"); done
fi

failed=()
for name in "${targets[@]}"; do
  program="$build_dir/fuzz/fuzz_$name"
  [ -x "$program" ] || { echo "run-fuzz: no target $name in $build_dir/fuzz" >&2; failed+=("$name"); continue; }
  corpus="$build_dir/fuzz/corpus/$name"
  artifacts="$build_dir/fuzz/artifacts/$name"
  mkdir -p "$corpus" "$artifacts" "$root/fuzz/regressions/$name"
  log="$build_dir/fuzz/$name.log"
  echo "run-fuzz: $name for $seconds s (log $log)"
  "$program" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-1}" -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" "$root/fuzz/corpus/$name" "$root/fuzz/regressions/$name" \
    >"$log" 2>&1
  status=$?
  grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::peak_rss_mb' "$log" |
    sed "s/^/  $name /"
  if [ $status -ne 0 ]; then
    echo "run-fuzz: $name FAILED (exit $status); the input is in $artifacts, the report in $log"
    failed+=("$name")
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "run-fuzz: failed: ${failed[*]}"; exit 1; }
