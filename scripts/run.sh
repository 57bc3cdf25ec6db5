#!/usr/bin/env bash
# Sets up the machine, builds the client and runs its main job: the boot from start-up to the
# lobby, offline (the shipped settings), on a simulated clock. Extra arguments go to varemo,
# e.g. `bash scripts/run.sh --seconds 60` or `bash scripts/run.sh --realtime`. With --window the client
# runs in real time in a window until the window is closed (or for the --seconds given).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
args=("$@")
realtime=0
for a in "${args[@]}"; do [ "$a" = "--realtime" ] && realtime=1; done
window=0
for a in "${args[@]}"; do [ "$a" = "--window" ] && window=1; done
if [ "$realtime" = 1 ] || [ "$window" = 1 ]; then
  filtered=()
  for a in "${args[@]}"; do [ "$a" != "--realtime" ] && filtered+=("$a"); done
  if [ "$window" = 1 ]; then exec ./build/app/varemo "${filtered[@]}"; fi
  exec ./build/app/varemo --seconds 30 "${filtered[@]}"
fi
exec ./build/app/varemo --fast --seconds 30 "${args[@]}"
