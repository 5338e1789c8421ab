#!/usr/bin/env bash
# The sensor service measures one wrist recording (IEEE SPC 2015, subject 5:
# rest, treadmill run, rest) through libhrspo2: every report with its time,
# the error against the ECG reference, and a picture of both.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/host}
RECORDING=${HRSPO2_RECORDING:-05_TYPE02}

DATA=
for dir in "$ROOT/../shared/data/ppg/spc2015" "$ROOT/../../shared/data/ppg/spc2015"; do
  if [ -f "$dir/$RECORDING.csv" ]; then DATA=$(cd "$dir" && pwd); break; fi
done
if [ -z "$DATA" ]; then
  echo "recording $RECORDING not found beside the repository (../shared/data/ppg/spc2015)"
  exit 1
fi

OUT="$BUILD/scenarios/heart-rate"
mkdir -p "$OUT"
echo "== $RECORDING: 125 Hz wrist PPG resampled to 100 Hz, older part (16-bit), DC at 70 %,"
echo "   counts falling as blood volume rises (DC - gain * PPG) =="
# The tracker's start-up messages go to stderr; the reports are on stdout.
BUILD=$BUILD "$ROOT/scripts/sandbox-run" "$BUILD/tools/hrspo2-replay/hrspo2-replay" \
  --svg "$OUT/$RECORDING.svg" "$DATA/$RECORDING.csv" 2>"$OUT/$RECORDING.stderr"
echo "== the same recording as the newer part (18-bit), summary only =="
BUILD=$BUILD "$ROOT/scripts/sandbox-run" "$BUILD/tools/hrspo2-replay/hrspo2-replay" \
  --part newer --quiet "$DATA/$RECORDING.csv" 2>>"$OUT/$RECORDING.stderr"
