#!/usr/bin/env bash
# Instructions per call of each signal-core stage, a figure that does not
# depend on the machine's load: runs each benchmark under callgrind and
# divides the instructions spent in the stage, when called from the timed
# loop, by the number of those calls.
# Usage: libhrspo2/bench/callgrind.sh BUILD_DIR
set -euo pipefail
bench=${1:?build dir}/libhrspo2/bench/hrspo2_core_bench
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

measure() {  # benchmark-regex function-name
  local file=$out/cg.$RANDOM
  valgrind --tool=callgrind --callgrind-out-file="$file" "$bench" \
    --benchmark_filter="$1" --benchmark_min_time=0.5 >/dev/null 2>&1
  callgrind_annotate --inclusive=yes --tree=caller --threshold=100 "$file" 2>/dev/null |
    awk -v fn="$2" -v name="$1" '
      /^ *[0-9,]+ .*< .*core_bench.cc:.*BM_/ { ir = $1; gsub(",", "", ir);
        if (match($0, /\(([0-9,]+)x\)/)) { c = substr($0, RSTART + 1, RLENGTH - 3); gsub(",", "", c) }
        pending_ir = ir; pending_c = c; next }
      /^ *[0-9,]+ .*\*  / { if (index($0, ":" fn "(") && pending_c > 0) {
          printf "%-28s %-24s %12.0f instructions/call\n", name, fn, pending_ir / pending_c }
        pending_c = 0; next }
      /< / { next }
      { pending_c = 0 }'
}

measure 'BM_ChannelFrontend$' channel_frontend
measure 'BM_ChannelStats$' channel_stats
measure 'BM_HilbertFIR$' hilbertFIR
measure 'BM_Corrcoef/0$' corrcoef
measure 'BM_Corrcoef/4$' corrcoef
measure 'BM_Agc$' agc
measure 'BM_AccelAndMotionFrontend$' accel_frontend
measure 'BM_AccelAndMotionFrontend$' motion_frontend
measure 'BM_MotionCompFreqtrack$' motion_comp_freqtrack
measure 'BM_MotionCompFiltering$' motion_comp
measure 'BM_MotionCompPriming$' motion_comp
measure 'BM_Pulseox23Eke$' pulseox23_eke
measure 'BM_FreqtrackEke$' freqtrack_eke
measure 'BM_DetectFreqhop$' detect_freqhop
measure 'BM_AutocorrPeakFreq/400$' autocorr_peak_freq
measure 'BM_AutocorrPeakFreq/1100$' autocorr_peak_freq
