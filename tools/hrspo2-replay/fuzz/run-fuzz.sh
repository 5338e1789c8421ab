#!/bin/sh
# Builds the CSV reader fuzzer with clang and runs it for SECONDS (default 60).
# Usage: tools/hrspo2-replay/fuzz/run-fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${2:-$root/build/hrspo2-csv-fuzz}
. "$root/scripts/fuzz-prepare.sh"
# Seeds (first byte: 0 recording, 1 reference, 2 library log): a few rows of
# each, as the recordings, their references and the library write them.
printf '\000time_s,ppg1,ppg2,acc_x_g,acc_y_g,acc_z_g\n0,1.5,-2,0.01,0.02,0.98\n0.008,1.7,-1.5,0.0,0.03,1.01\n0.016,-3e1,4,0.1,0,0.9\n\n0.024,2,2,0,0,1\n' \
  > "$corpus/seed-recording"
printf '\001window_start_s,window_end_s,bpm\n0,8,86.5\n2,10,88\n4,12,91.25\n' > "$corpus/seed-reference"
printf '\002#4.3CNo, IR, RED, ACCEL_X, ACCEL_Y, ACCEL_Z, BLE_HR, D_HR, E_HR\n0, 30000, 28000, 0.100000, -0.200000, 9.810000, 72, 0.000000, 0.000000\n1, 30010, 27990, 0.110000, -0.190000, 9.800000, 72, -1.000000, 0.000000\n' \
  > "$corpus/seed-log"
"$build/hrspo2_csv_reader_fuzz" -artifact_prefix="$build/" -max_total_time="$seconds" -max_len=4096 \
  -print_final_stats=1 "$corpus"
