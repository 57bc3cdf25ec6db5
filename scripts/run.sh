#!/usr/bin/env bash
# Sets up the machine, builds the client and plays: starts the local lobby and slot server and the
# local fish server on free ports, runs the client online against them with the made-up desktop
# account of tools/lobby_server/desktop-account.json, and stops both servers when the client ends.
# With a display the client opens its window (real time, until the window is closed); without one
# it runs headless on the simulated clock for its --seconds (30 unless given).
#
#   bash scripts/run.sh                  # play
#   bash scripts/run.sh --seconds 40     # headless: 40 s of game time
#   bash scripts/run.sh --seed 7         # repeat a run: the client logs the seed it used
#   bash scripts/run.sh --offline        # no servers: the shipped offline settings
#
# Other arguments go to the client (build/app/varemo --help). --window opens the window even
# without DISPLAY (with SDL_VIDEODRIVER=offscreen, say); --realtime runs headless on the wall clock.
# VAREMO_BUILD=0 skips the set-up and build; VAREMO_BUILD_DIR names the build folder (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${VAREMO_BUILD:-1}" != 0 ]; then bash scripts/build.sh; fi
bin="${VAREMO_BUILD_DIR:-build}"

offline=0 realtime=0 window=0 seconds=0 seed="" previous=""
args=()
for a in "$@"; do
  [ "$previous" = --seed ] && seed="$a"
  previous="$a"
  case "$a" in
    --seed=*) seed="${a#--seed=}"; args+=("$a") ;;
    --offline) offline=1 ;;
    --realtime) realtime=1 ;;
    --window) window=1; args+=("$a") ;;
    --seconds | --seconds=*) seconds=1; args+=("$a") ;;
    *) args+=("$a") ;;
  esac
done
if [ "$window" = 0 ] && [ "$realtime" = 0 ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  window=1
  args+=(--window)
fi
# A window runs in real time until it is closed; headless runs have an end.
if [ "$window" = 0 ]; then
  [ "$seconds" = 1 ] || args+=(--seconds 30)
  [ "$realtime" = 1 ] || args+=(--fast)
fi

if [ "$offline" = 1 ]; then exec "$bin/app/varemo" ${args[@]+"${args[@]}"}; fi

work="$(mktemp -d)"
pids=()
stop_servers() {
  for pid in ${pids[@]+"${pids[@]}"}; do kill "$pid" 2>/dev/null || true; done
  for pid in ${pids[@]+"${pids[@]}"}; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop_servers EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts a server on a free port (in this shell, so that the trap above can stop it).
start_server() {
  local name="$1"
  shift
  "$@" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=($!)
}

# Prints the address a started server announces ("<prefix> <address>") once it listens.
address_of() {
  local name="$1" prefix="$2" pid="$3" line
  for _ in $(seq 1 200); do
    line="$(grep -m1 "^$prefix " "$work/$name.out" || true)"
    if [ -n "$line" ]; then
      echo "${line#"$prefix "}"
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  echo "run.sh: the local $name server did not start:" >&2
  cat "$work/$name.err" >&2
  return 1
}

# With --seed the servers' draws repeat too.
server_seed=()
[ -n "$seed" ] && server_seed=(--seed "$seed")
start_server lobby "$bin/tools/varemo-test-server" --port 0 ${server_seed[@]+"${server_seed[@]}"}
start_server fish "$bin/tools/varemo-fish-server" --port 0 ${server_seed[@]+"${server_seed[@]}"}
lobby="$(address_of lobby "lobby URL template:" "${pids[0]}")"
fish="$(address_of fish "fish server URL:" "${pids[1]}")"
packages="$(address_of lobby "package store:" "${pids[0]}")"
echo "run.sh: local lobby and slot server ${lobby%%/lobby*}, fish server $fish" >&2

status=0
VAREMO_DESKTOP_SDK=tools/lobby_server/desktop-account.json \
  "$bin/app/varemo" --online "$lobby" --fish-server "$fish" --package-store "$packages" \
  --package-cache "$work/packages" ${args[@]+"${args[@]}"} || status=$?
exit "$status"
