#!/bin/sh
# Builds the line parser fuzzer with clang and runs it for SECONDS (default 60).
# Usage: ecosock/common/fuzz/run-fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${2:-$root/build/ecosock-fuzz}
. "$root/scripts/fuzz-prepare.sh"
for seed in "100 5 1.2.3.4 443 30\r\n400 0\r\n" "300 4 1234\r\n500 33 4321\r\n" "200 7 10.0.0.1 80 0\r\n"; do
  printf "$seed" > "$corpus/seed-$(printf '%s' "$seed" | cksum | cut -d' ' -f1)"
done
"$build/ecosock_line_parser_fuzz" -artifact_prefix="$build/" -max_total_time="$seconds" -max_len=2048 -print_final_stats=1 "$corpus"
