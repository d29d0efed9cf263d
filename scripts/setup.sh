#!/usr/bin/env bash
# One command for a fresh Debian 12 machine: install what is missing, configure, build,
# and optionally run the tests, the benchmarks or the main job.
#
#   scripts/setup.sh                 install + configure + build
#   scripts/setup.sh --test          ... and run every test (ctest)
#   scripts/setup.sh --bench         ... and run the benchmarks
#   scripts/setup.sh --run [ARGS]    build only the frame, the DTM and its controls (quietly), then run
#                                    the main job: quillon-frame with ARGS against the simulated device,
#                                    the user's day (--day) when no ARGS are given
#   scripts/setup.sh --run --gui     ... and open the frame's window on the main job's project instead
#   scripts/setup.sh --sanitize address|thread [--test]   build with sanitizers in build-<kind>/
#   scripts/setup.sh --release       optimised build (-O2) in build-release/
#   scripts/setup.sh --fuzz [SECONDS] [TARGET...]   build the fuzz targets with clang and libFuzzer
#                                    (ASan+UBSan) in build-fuzz/ and fuzz each for SECONDS (60)
set -euo pipefail
# The main job's relative paths (--project, --registry, ...) are the caller's, not the repository's.
caller=$(pwd)
cd "$(dirname "$0")/.."
root=$(pwd)

# tshark decodes the simulated device's frames in a test of its own (skipped where it is missing);
# xdotool types at the frame's window on Xvfb as a person's keyboard does;
# valgrind counts the benchmarks' instructions (scripts/count-instructions.sh); gdb runs the frame
# in a test of the libraries' names; the toolkit's own translations let its print and file dialogs
# speak the window's German; the C library's locale sources let the tests make a German locale,
# whose decimal comma the numbers must not take.
packages=(g++ cmake ninja-build pkg-config libxml2-dev libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core tshark ccache xvfb xauth xdotool
          valgrind gdb locales)
# libFuzzer comes with clang's runtime libraries; only the fuzz build needs them.
fuzz_packages=(clang libclang-rt-14-dev)

# tshark's wireshark-common asks whether users other than root may capture; the tests capture
# nothing (they only read files), so the answer is no, given before it can be asked.
tshark_answers="wireshark-common wireshark-common/install-setuid boolean false"

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update
  if [[ " ${missing[*]} " == *" tshark "* ]]; then
    echo "$tshark_answers" | $sudo debconf-set-selections
  fi
  # Through env: sudo drops the caller's environment.
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

mode=build
sanitize=""
release=0
run_args=()
fuzz_seconds=60
fuzz_targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --test) mode=test ;;
    --bench) mode=bench ;;
    --run) mode=run; shift; run_args=("$@"); break ;;
    --sanitize)
      case "${2:-}" in
        address | thread) sanitize="$2"; shift ;;
        *) echo "setup: --sanitize takes address or thread (scripts/setup.sh --sanitize address|thread [--test])" >&2
           exit 2 ;;
      esac ;;
    --release) release=1 ;;
    --fuzz)
      mode=fuzz
      if [[ "${2:-}" =~ ^[0-9]+$ ]]; then fuzz_seconds="$2"; shift; fi
      while [ $# -gt 1 ] && [[ "$2" != --* ]]; do fuzz_targets+=("$2"); shift; done ;;
    -h|--help) sed -n '2,15{s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    *) echo "setup: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

[ "$mode" = fuzz ] && packages+=("${fuzz_packages[@]}")
install_missing

build_dir="$root/build"
cmake_args=(-G Ninja)
if [ "$mode" = fuzz ]; then
  build_dir="$root/build-fuzz"
  cmake_args+=(-DQUILLON_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++)
fi
if [ -n "$sanitize" ]; then
  build_dir="$root/build-$sanitize"
  cmake_args+=(-DQUILLON_SANITIZE="$sanitize")
fi
if [ "$release" = 1 ] || [ "$mode" = bench ]; then
  build_dir="$root/build-release"
  cmake_args+=(-DCMAKE_BUILD_TYPE=Release)
fi

# CI's build fails on a warning; a local one only shows it.
if [ "${CI:-}" = true ]; then
  cmake_args+=(-DQUILLON_WERROR=ON)
else
  cmake_args+=(-DQUILLON_WERROR=OFF)
fi

jobs=$(nproc 2>/dev/null || echo 2)
if [ "$mode" = run ]; then
  # The main job needs the frame, the DTM and control libraries and the simulator, not the test
  # programs. A configured build folder is not configured again: the build tool re-runs the
  # configuration itself when a CMakeLists.txt changed. The build's lines go to a log, shown only
  # when the build fails.
  say=echo
  for argument in "${run_args[@]}"; do
    if [ "$argument" = --quiet ]; then say=:; fi
  done
  if [ ! -f "$build_dir/build.ninja" ]; then
    $say "setup: configuring $build_dir"
    cmake -S "$root" -B "$build_dir" "${cmake_args[@]}" >/dev/null
  fi
  build_log="$build_dir/setup-build.log"
  $say "setup: building the frame, the DTM and its controls ($jobs jobs; the first build takes minutes," \
       "see README.md)"
  if ! cmake --build "$build_dir" -j "$jobs" --target quillon_main_job >"$build_log" 2>&1; then
    tail -n 40 "$build_log" >&2
    echo "setup: the build failed; its whole output is in $build_log" >&2
    exit 1
  fi
else
  cmake -S "$root" -B "$build_dir" "${cmake_args[@]}" >/dev/null
  if [ "$mode" = fuzz ]; then
    cmake --build "$build_dir" -j "$jobs" --target fuzz_targets
  else
    cmake --build "$build_dir" -j "$jobs"
  fi
fi

case "$mode" in
  test)
    # Each test runs once: a test that fails now and then is a fault to find, and a second run
    # would report it passed. docs/testing.md has the stress command for the thread cases.
    # Most of the frame's tests wait on the simulated wire's time rather than compute: one test per
    # core left two cores a third idle while the suite took 21 minutes, two per core take 12.5 with
    # every test still passing. The sanitizers' runtimes do compute, so their runs keep one per core.
    test_jobs=$jobs
    if [ -z "$sanitize" ]; then test_jobs=$((jobs * 2)); fi
    ctest --test-dir "$build_dir" -j "$test_jobs" --output-on-failure --timeout 300 ;;
  bench)
    for b in "$build_dir"/bench/bench_*; do [ -x "$b" ] && "$b"; done ;;
  fuzz)
    exec "$root/scripts/run-fuzz.sh" "$build_dir" "$fuzz_seconds" "${fuzz_targets[@]}" ;;
  run)
    cd "$caller"
    exec "$root/scripts/run-main.sh" "$build_dir" "${run_args[@]}" ;;
esac
