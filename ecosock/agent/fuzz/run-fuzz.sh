#!/bin/sh
# Builds the cache file fuzzer with clang and runs it for SECONDS (default 60).
# Usage: ecosock/agent/fuzz/run-fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${2:-$root/build/ecosock-agent-fuzz}
. "$root/scripts/fuzz-prepare.sh"
for seed in "1797600000\nmail.example|10.0.0.5_443|30\n#x\nb|1.2.3.4_80|7\n" "garbage\n|||\na||3\n" ""; do
  printf "$seed" > "$corpus/seed-$(printf '%s' "$seed" | cksum | cut -d' ' -f1)"
done
"$build/ecosock_cache_file_fuzz" -artifact_prefix="$build/" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 "$corpus"
