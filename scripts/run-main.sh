#!/usr/bin/env bash
# The main job: quillon-frame registers the Quillon DTM library in a class registry of the build's
# own, creates a Quillon DTM through it, takes it through its lifecycle against the simulated
# Quillon device on the frame's HART channel, prints the DTM's information and function list,
# saves the DTM into a project file and loads it back from there.
#
#   scripts/run-main.sh BUILD_DIR                              the user's day (--day)
#   scripts/run-main.sh BUILD_DIR [quillon-frame options...]  the job those options name
#   scripts/run-main.sh BUILD_DIR --gui [--screenshot FOLDER]   the frame's window instead
# The registry and the project are BUILD_DIR/main-job's unless --registry or --project names
# another.
set -euo pipefail
build=${1:?usage: scripts/run-main.sh BUILD_DIR [quillon-frame options...]}
shift
build=$(cd "$build" && pwd)
frame="$build/frame/quillon-frame"
if [ ! -x "$frame" ]; then
  echo "run-main: $frame is not built" >&2
  exit 1
fi
library=$(find "$build" -name libQuillon.so -type f -print -quit)
if [ -z "$library" ]; then
  echo "run-main: the Quillon DTM library (libQuillon.so) is not built in $build yet" >&2
  exit 1
fi
# The build's own class registry and project (in BUILD_DIR/main-job), each only where the command
# line names none: a job given both writes nothing into the build, which may then be read-only.
work="$build/main-job"
registry=(--registry "$work/classes.reg")
project=(--project "$work/quillon.qfp")
for argument in "$@"; do
  case "$argument" in
    --registry | --registry=*) registry=() ;;
    --project | --project=*) project=() ;;
  esac
done
own=("${registry[@]}" "${project[@]}")
if [ "${#own[@]}" -gt 0 ]; then mkdir -p "$work"; fi
# --gui: the frame's window on the same project and simulated device instead of the day, with the
# DTM's two controls and the about control registered as far as they are built.
for argument in "$@"; do
  if [ "$argument" = --gui ]; then
    controls=()
    for name in libQuillonOnline.so libQuillonOffline.so libOrrick.so; do
      control=$(find "$build" -name "$name" -type f -print -quit)
      if [ -n "$control" ]; then
        controls+=(--register "$control")
      else
        echo "run-main: $name is not built in $build yet; the window reports its control as not registered"
      fi
    done
    exec "$frame" "${own[@]}" --register "$library" "${controls[@]}" "$@"
  fi
done
# Without options, the user's day against the simulated device (online, upload, parameters,
# download, the device read back, documentation, the project saved and reloaded); options are the
# job, exactly as given (--day among them for the day).
day=()
if [ $# -eq 0 ]; then day=(--day); fi
exec "$frame" "${own[@]}" --register "$library" "${day[@]}" "$@"
