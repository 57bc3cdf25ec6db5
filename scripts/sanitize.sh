#!/usr/bin/env bash
# Builds the whole test suite (the libraries, the client and the test server that the tests
# start, the test programs; no benchmarks) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/, then runs every test there. A memory error, a leak
# or undefined behaviour ends its process; every report, also from the client and server
# processes that tests start, is written under build-asan/sanitizer-reports/ and fails the run.
# Extra arguments go to ctest, e.g. `bash scripts/sanitize.sh -R engine.`; VAREMO_JOBS caps the
# build's and the tests' parallelism (default: every core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-asan"

# -O1 keeps the instrumented build quick to compile while the tests still run fast.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" -DVAREMO_SANITIZE=ON ${VAREMO_WERROR:+-DVAREMO_WERROR="$VAREMO_WERROR"} \
  -DVAREMO_BUILD_TESTS=ON -DVAREMO_BUILD_BENCH=OFF -DVAREMO_FUZZ=OFF >/dev/null
jobs="${VAREMO_JOBS:-$(nproc)}"
ninja -C "$build" -j "$jobs"

reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1}:log_path=$reports/asan"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}:log_path=$reports/ubsan"
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900 "$@" || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  for report in "$reports"/*; do
    echo "---- $report"
    cat "$report"
  done
  echo "sanitize: the sanitizers reported the faults above" >&2
  status=1
fi
exit "$status"
