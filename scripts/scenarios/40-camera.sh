#!/usr/bin/env bash
# The camera stack's per-frame loop on the modelled sensor: the colour chart and
# three natural scenes under a tungsten-like lamp (in a bright and a dim room),
# daylight and an office fluorescent tube, through the white-balance and
# colour-matrix libraries; a flash still of the chart under each; the second
# white-balance build when it is built. A picture of each run (before / after
# white balance / after the matrix) is kept; each build ends with its mean
# errors over the four scenes under every modelled light.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/host}
SIM=$BUILD/tools/awb-sim/awb-sim
OUT=$BUILD/scenario-camera
mkdir -p "$OUT"
LIGHTS=(--light planck:2800 --light daylight:6500 --light F2)

echo "== first white-balance build: live view, 10 frames per light =="
"$SIM" --scene all "${LIGHTS[@]}" --png "$OUT/awb-a-live-view.png"
echo "== first build: still capture of the chart, and a flash still (flash 3 x the light) =="
"$SIM" --capture --light planck:2300 --light daylight:5000 --light daylight:7500 --light F11 \
  --png "$OUT/awb-a-capture.png"
"$SIM" "${LIGHTS[@]}" --flash 3 --png "$OUT/awb-a-flash.png"
echo "== first build: every modelled light, the four scenes =="
"$SIM" --scene all --light all | tail -1
pictures=("$OUT"/awb-a-*.png)
if [ -e "$BUILD/camera/awb/libqmawb_b.so" ]; then
  echo "== second white-balance build: live view and a flash still =="
  "$SIM" --build b --scene all "${LIGHTS[@]}" --png "$OUT/awb-b-live-view.png"
  "$SIM" --build b "${LIGHTS[@]}" --flash 3 --png "$OUT/awb-b-flash.png"
  "$SIM" --build b --scene all --light all | tail -1
  pictures+=("$OUT"/awb-b-*.png)
fi
echo "pictures: ${pictures[*]}"
