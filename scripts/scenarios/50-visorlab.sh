#!/usr/bin/env bash
# The head-mounted device test application's native half, libvisorlab, in a
# real Java VM (visorlab-cli) against a scripted device (visorlab-device):
# version, serial number and offset exchanges, tracker reports, the pointing
# device, and the device unplugged at the end.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/host}
TOOLS=$BUILD/tools/visorlab-cli

script=$(mktemp)
trap 'rm -f "$script"' EXIT
cat >"$script" <<'DEVICE'
# command 1: main version (TSP 0x12, parts 0x13: an update is due)
reply 21 30 01 05 12 13 40 07 00 "SW1.02.003ab" 00 "3-ABCDEF" 00 "UN0123456789" 00 "2026-12-18" pad
# command 10: serial number
reply 2b 28 01 00 "VSR-2026-000123" pad
# command 16 with 300: the read-back holds 300 (2c 01)
reply 2e 03 01 00 2c 01 pad
# command 9: proximity 0xfffe with thresholds 200 / 10
reply 29 00 00 00 c8 0a ff fe pad
# the pointing device moves once
mouse 01 05 fb 00
# once the commands are done: five tracker reports, 2 ms apart (sample 0:
# accelerometer x = -1, gyroscope z = 1; timestamp 16, temperature -3),
# then the device is unplugged
delay 1500
stream 2000 5 01 02 10 00 07 00 fd ff ff ff f8 00 00 00 00 00 00 00 00 00 00 00 00 02 pad
delay 200
unplug
DEVICE

log=$(mktemp)
trap 'rm -f "$script" "$log"' EXIT
echo "== libvisorlab in a Java VM against a scripted /dev/ovr0 and /dev/hidraw1 =="
"$TOOLS/visorlab-device" "$script" -- "$TOOLS/visorlab-cli" --mouse --linger 2500 \
  1 10 16=300 9 11 nv:13:65:66 report:65 write:66 update:1 2>"$log"
echo "--- libvisorlab's log: $(wc -l <"$log") lines, the INFO lines of the end"
grep ' I ' "$log" | grep -v 'OnSensorEvent n = \|OnSensorEvent read' | tail -n 4
