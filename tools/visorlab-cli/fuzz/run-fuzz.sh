#!/bin/sh
# Builds the device script fuzzer with clang and runs it for SECONDS (default 60).
# Usage: tools/visorlab-cli/fuzz/run-fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${2:-$root/build/visorlab-device-fuzz}
. "$root/scripts/fuzz-prepare.sh"
# Seeds: a script with every kind of line, and one that fails on its last.
printf '# a played device\nreply 21 30 01 "SW 1#" 00   # version\n\nreport 2E 3 pad\nmouse\t01 05 fb 00\ndelay 800\nstream 2000 5 01 02\nunplug\n' \
  > "$corpus/seed-every-line"
printf 'reply 33 01 pad\nreport 01 02\nstream 1000000 3 "abc" 0f\ndelay 600001\n' > "$corpus/seed-bad-delay"
"$build/visorlab_device_script_fuzz" -artifact_prefix="$build/" -max_total_time="$seconds" -max_len=2048 \
  -print_final_stats=1 "$corpus"
