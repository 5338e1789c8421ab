#!/bin/sh
# Builds the colour-matrix fuzzer with clang and runs it for SECONDS (default 60).
# Usage: camera/accm/fuzz/run-fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${2:-$root/build/accm-fuzz}
. "$root/scripts/fuzz-prepare.sh"
# A still frame with the reference example's gain (2.0, 1.0, 1.5), BV 5.0, chroma 1.0,
# and one with a random seed table.
printf '\0\0\0\0\0\0\0\0\0\2\0\0\0\1\0\0\0\1\200\0\0\5\0\0\0\1\0\1' > "$corpus/seed-still"
printf '\0\0\0\1\0\0\0\1\0\0\0\7\0\1\0\0\0\0\200\0\377\377\0\0\0\3\0\0' > "$corpus/seed-table"
"$build/accm_fuzz" -artifact_prefix="$build/" -max_total_time="$seconds" -max_len=2048 -print_final_stats=1 "$corpus"
