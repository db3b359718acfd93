#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs the whole test suite,
# under a virtual X display when there is none.
#   BUILD_DIR     build folder (default build)
#   CMAKE_FLAGS   extra configure flags (for example -DKT_SANITIZE=ON)
#   JOBS          parallel build and test jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh
build="${BUILD_DIR:-build}"
# shellcheck disable=SC2086
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_FLAGS:-} >/dev/null
jobs="${JOBS:-$(nproc)}"
cmake --build "$build" -j"$jobs"
export ALSOFT_DRIVERS=null
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
run=(ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "${run[@]}"
fi
exec "${run[@]}"
