#!/usr/bin/env bash
# The camera stack's per-frame loop on the modelled sensor: the colour chart and
# three natural scenes under a tungsten-like lamp, daylight and an office
# fluorescent tube, through the white-balance and colour-matrix libraries;
# a picture of each (before / after white balance / after the matrix) is kept.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/host}
OUT=$BUILD/scenario-camera
mkdir -p "$OUT"

echo "== first white-balance build: live view, 10 frames per light =="
"$BUILD/tools/awb-sim/awb-sim" --scene all \
  --light planck:2800 --light daylight:6500 --light F2 --png "$OUT/awb-a-live-view.png"
echo "== first build: still capture of the chart =="
"$BUILD/tools/awb-sim/awb-sim" --capture --light planck:2300 --light daylight:5000 \
  --light daylight:7500 --light F11 --png "$OUT/awb-a-capture.png"
echo "pictures: $OUT/awb-a-live-view.png $OUT/awb-a-capture.png"
