#!/bin/sh
# Builds the log reader fuzzer with clang and runs it for SECONDS (default 60).
# Usage: tools/wakescope-plot/fuzz/run-fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${2:-$root/build/wakescope-plot-fuzz}
. "$root/scripts/fuzz-prepare.sh"
# Seeds: a run as the daemon writes it (date line, screen off with
# wakelocks, a suspend, battery, input and idle), and one with a record cut
# at 255 characters followed on the same line by the next.
printf 'Fri Jan  1 10:00:00 UTC 2027\n     5.120, 108, 85\n\n    10.000, 2, off\n    11.000, 106, PowerManagerService.WakeLocks qcom_rx_wakelock\n\n    12.500, 101, \n    40.250, 102, \n    41.000, 103, |1|116|\n    44.000, 104, 2\n    50.000, 3, on\n    62.000, 109, cpu  1 2 3 4\n\n    62.000, 110, 0-3\n\n' \
  > "$corpus/seed-run"
{ printf '    70.000, 106, '; head -c 239 /dev/zero | tr '\0' w; printf '    71.000, 108, 84\n\n'; } > "$corpus/seed-cut"
# A picture the reader cannot draw in time counts as a hang.
"$build/wakescope_plot_fuzz" -artifact_prefix="$build/" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -print_final_stats=1 "$corpus"
