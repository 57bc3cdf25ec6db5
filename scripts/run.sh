#!/usr/bin/env bash
# Sets up the machine, builds the client and runs its main job: the boot from start-up to the
# lobby, offline (the shipped settings), on a simulated clock. Extra arguments go to varemo,
# e.g. `bash scripts/run.sh --seconds 60` or `bash scripts/run.sh --realtime`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
args=("$@")
realtime=0
for a in "${args[@]}"; do [ "$a" = "--realtime" ] && realtime=1; done
if [ "$realtime" = 1 ]; then
  filtered=()
  for a in "${args[@]}"; do [ "$a" != "--realtime" ] && filtered+=("$a"); done
  exec ./build/app/varemo --seconds 30 "${filtered[@]}"
fi
exec ./build/app/varemo --fast --seconds 30 "${args[@]}"
