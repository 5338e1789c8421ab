#!/bin/sh
# Builds the wake monitor's fuzzer with clang and runs it for SECONDS (default 60).
# Usage: wakescope/fuzz/run-fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${2:-$root/build/wakescope-fuzz}
. "$root/scripts/fuzz-prepare.sh"
# Seeds: the first byte picks the reader (wakescope_fuzz.cc). Whole control
# messages (screen off, screen timeout, action 6) padded to 132 bytes, one cut
# short, a record, a sleep stamp, then each kernel file as the phone has it.
message() {  # NAME ACTION_BYTE TEXT
  { printf '\000%b\000\000\000%s' "$2" "$3"; head -c $((128 - ${#3})) /dev/zero; } > "$corpus/seed-message-$1"
}
message screen-off '\002' 'screen off'
message timeout '\007' '15000'
message action-6 '\006' 'ab'
printf '\000\003\000\000\000on' > "$corpus/seed-message-short"
printf '\001\010\000\000\000com.android.systemui/PowerManager' > "$corpus/seed-record"
printf '\002\000\000\000\000\000\144\223\100' > "$corpus/seed-sleep"
printf '\003PowerManagerService.WakeLocks qcom_rx_wakelock\n' > "$corpus/seed-wakelocks"
printf '\004success: 12\nfail: 3\nfailures:\n  last_failed_dev:\tmsm_hsusb\n  last_failed_errno:\t-16\n  last_failed_step:\tsuspend\n' \
  > "$corpus/seed-suspend-stats"
printf '\00585\n' > "$corpus/seed-battery"
printf '\0060-3\n' > "$corpus/seed-possible-cpu"
printf '\007cpu  1234 56 789 123456 78 0 9 0 0 0\ncpu0 617 28 394 61728 39 0 4 0 0 0\n' > "$corpus/seed-cpu-stat"
printf '\0101234.56 4321.00\n' > "$corpus/seed-uptime"
"$build/wakescope_fuzz" -artifact_prefix="$build/" -max_total_time="$seconds" -max_len=1024 -print_final_stats=1 "$corpus"
