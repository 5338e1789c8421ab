#!/bin/sh
# Builds the transmit fuzzer with clang and runs it for SECONDS (default 60)
# inside a private phone root (user and mount namespaces, as the tests use).
# Usage: libirhal/fuzz/run-fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${2:-$root/build/irhal-fuzz}
. "$root/scripts/fuzz-prepare.sh"
# Seeds (flags, carrier, durations as little-endian words): 38000 Hz with
# 100, 200, 300; 10000 Hz with an empty pattern; a long pattern of small values.
printf '\000\160\224\000\000\144\000\000\000\310\000\000\000\054\001\000\000' > "$corpus/seed-three"
printf '\000\020\047\000\000' > "$corpus/seed-empty"
{ printf '\004\100\234\000\000'; i=0; while [ $i -lt 700 ]; do printf '\347\003\000\000'; i=$((i + 1)); done; } \
  > "$corpus/seed-long"
# A pattern of 1024 words already makes a text of 4096 bytes or more.
"$build/irhal_transmit_fuzz" -artifact_prefix="$build/" -max_total_time="$seconds" -max_len=8192 \
  -print_final_stats=1 "$corpus"
