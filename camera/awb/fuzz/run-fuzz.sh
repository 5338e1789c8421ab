#!/bin/sh
# Builds the white-balance fuzzers (both builds) with clang and runs them for SECONDS together (default 60).
# Usage: camera/awb/fuzz/run-fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${2:-$root/build/awb-fuzz}
. "$root/scripts/fuzz-prepare.sh"
# Seeds: a neutral grey frame, a tinted one, a dark one (width, height, mode, then words).
printf '\010\006\000\000\000\000\100\000\000\000\100\000\000\000\100\000' > "$corpus/seed-grey"
printf '\020\020\001\000\000\000\060\000\000\000\100\000\000\000\200\000\000\000\003\000' > "$corpus/seed-tint"
printf '\004\004\002\000\000\000\001\000\000\000\001\000\000\000\000\000\377\377\377\377' > "$corpus/seed-dark"
# A quarter of the time each: the entry points of both builds, then the group,
# correction and flash steps of both builds on a corpus of their own.
quarter=$(( (seconds + 3) / 4 ))
for fuzzer in awb_fuzz awb_b_fuzz; do
  "$build/$fuzzer" -artifact_prefix="$build/$fuzzer-" -max_total_time="$quarter" -max_len=16384 -print_final_stats=1 "$corpus"
done
mkdir -p "$build/gain-corpus"
for fuzzer in awb_gain_fuzz awb_gain_b_fuzz; do
  "$build/$fuzzer" -artifact_prefix="$build/$fuzzer-" -max_total_time="$quarter" -max_len=8192 -print_final_stats=1 "$build/gain-corpus"
done
