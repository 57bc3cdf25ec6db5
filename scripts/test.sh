#!/usr/bin/env bash
# CI's test run. Sets up the machine, checks the include direction between modules
# (scripts/check_layers.py), that code names events only through the catalogues
# (scripts/check_event_ids.py) and the formatting (scripts/format.sh --check), builds everything with
# warnings as errors and runs every test (unit, integration against the local test servers the
# tests start themselves, the client's own runs),
# then the whole test suite again under AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/sanitize.sh, in build-asan/), then the frame-decoder fuzzer for a bounded time.
# VAREMO_SANITIZE=0 skips the sanitizer run; VAREMO_FUZZ_SECONDS sets the fuzzing time (60).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
python3 scripts/check_layers.py
python3 scripts/check_event_ids.py
bash scripts/format.sh --check
export VAREMO_WERROR=ON
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600
if [ "${VAREMO_SANITIZE:-1}" != 0 ]; then
  bash scripts/sanitize.sh
fi
if [ -x scripts/fuzz.sh ] || [ -f scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh "${VAREMO_FUZZ_SECONDS:-60}"
fi
