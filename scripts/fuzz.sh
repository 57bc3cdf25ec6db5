#!/usr/bin/env bash
# Builds the fuzz targets (the frame decoder; the bet-reply conversion and the result chain's
# decision; the fish text decoder) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, then runs them one after the other, sharing the time:
# half to the frame decoder, a quarter each to the bet replies and the fish text decoder.
# Usage: scripts/fuzz.sh [seconds]   (total, default 60)
# Exits non-zero when a fuzzer finds a crash; the input that caused it is kept under
# build-fuzz/artifacts/.
set -euo pipefail

seconds="${1:-60}"
frame_seconds=$(( seconds / 2 ))
reply_seconds=$(( seconds / 4 ))
fish_seconds=$(( seconds - frame_seconds - reply_seconds ))
(( frame_seconds >= 1 )) || frame_seconds=1
(( reply_seconds >= 1 )) || reply_seconds=1
(( fish_seconds >= 1 )) || fish_seconds=1
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DVAREMO_FUZZ=ON -DVAREMO_BUILD_TESTS=OFF -DVAREMO_BUILD_BENCH=OFF
ninja -C "$build" frame_decoder_fuzz bet_reply_fuzz fish_text_decoder_fuzz

# Seed corpus: the reference frames of both directions.
corpus="$build/corpus/frame_decoder"
artifacts="$build/artifacts"
mkdir -p "$corpus" "$artifacts"
seed() { printf "$2" > "$corpus/$1"; }
seed heartbeat ''
seed ping '\x08\x18'
seed rank_request '\x08\x05\x10\x01\x1a\x00'
seed shop_request '\x08\x07\x1a\x00'
seed bet_level '\x08\x03\x10\x03\x1a\x04\x12\x02\x08\x02'
seed bet '\x08\x03\x1a\x0e\x12\x0c\x09\x00\x00\x00\x00\x00\x00\xf8\x3f\x2a\x01\x02'
seed connect_config '\x10\x01\x1a\x06\x12\x04\x08\x05\x10\x03'
seed pong '\x08\x18\x1a\x06\x12\x04\x0a\x02\x6f\x6b'
seed collect '\x08\x04\x10\x02\x1a\x09\x12\x07\x0a\x03\x05\xac\x02\x10\x01'
seed marquee '\x08\x0b\x10\x01\x1a\x0b\x12\x09\x0a\x07\x0a\x03\x61\x62\x63\x10\x1e'

"$build/fuzz/frame_decoder_fuzz" -max_total_time="$frame_seconds" -max_len=4096 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus"

# Seed corpus of the bet replies: a plain spin, a win with counts and groups, a refusal.
replies="$build/corpus/bet_reply"
mkdir -p "$replies"
seedr() { printf "$2" > "$replies/$1"; }
seedr empty ''
seedr spin '\x1a\x061000.5\xca\x01\x012\xd0\x01\x03\xda\x01\x03\x01\x02\x03'
seedr counts '\x08\x00\xf2\x01\x02\x00\x05\xea\x01\x10\x00\x00\x00\x00\x00\x00\x14\x40\x00\x00\x00\x00\x00\x00\xf8\xbf'
seedr refused '\x08\x05'

"$build/fuzz/bet_reply_fuzz" -max_total_time="$reply_seconds" -max_len=4096 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$replies"

# The fish text decoder, seeded with envelopes of each outcome.
fish_corpus="$build/corpus/fish_text_decoder"
mkdir -p "$fish_corpus"
fseed() { printf '%s' "$2" > "$fish_corpus/$1"; }
fseed answer '{"CMDType":"3Bet","Data":{"SeatID":1,"BulletID":"b1","Credit":99.5},"Result":0}'
fseed login '{"CMDType":"5Login","Data":{"Credit":10.0,"SeatID":"2","Pavilion":{"Betidlist":[1,2],"BetForm":[0.1,1.0]}},"Result":0}'
fseed hit '{"CMDType":"3Hit","Data":{"FishID":12,"Win":"3.5","BonusWin":[1.5],"GoalOdds":[10]},"Result":0}'
fseed slips '{"CMDType":"8SlipList","Data":{"BetSlipList":[{"ID":"7","Detail":[{"TypeID":7}]}]},"Result":0}'
fseed session '{"CMDType":"7Session","Data":{"Session":"s","Token":"t","BetForm":[[0.1,0.2]]},"Result":0}'
fseed failed '{"CMDType":"3Hit","Data":{"Result":404},"Result":1}'
fseed ignored '{"CMDType":"","Result":5}'
fseed broken '{"CMDType":"3Bet","Data":'
"$build/fuzz/fish_text_decoder_fuzz" -max_total_time="$fish_seconds" -max_len=4096 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$fish_corpus"
