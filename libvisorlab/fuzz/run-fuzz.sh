#!/bin/sh
# Builds the report fuzzer with clang and runs it for SECONDS (default 60).
# Usage: libvisorlab/fuzz/run-fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${2:-$root/build/visorlab-fuzz}
. "$root/scripts/fuzz-prepare.sh"
# Seeds: a tracker report header, a touch first page, a version reply.
printf '\001\002\000\001\002\003' > "$corpus/seed-tracker"
printf '\046\000\001\001\000\001\000\002' > "$corpus/seed-touch"
printf '\041\063\001\002\020\021\060\014' > "$corpus/seed-version"
# The decoders log every report: the run's output goes to a file, and only
# libFuzzer's own lines are shown.
status=0
"$build/visorlab_report_fuzz" -artifact_prefix="$build/" -max_total_time="$seconds" -max_len=64 \
  -print_final_stats=1 "$corpus" >"$build/fuzz.log" 2>&1 || status=$?
grep -v '^VISORLAB_log' "$build/fuzz.log" | tail -n 40
exit "$status"
