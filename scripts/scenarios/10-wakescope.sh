#!/usr/bin/env bash
# Wake monitor: the real daemon in a phone root of its own. The screen goes
# off, the phone suspends (the uptime jumps by five minutes while the daemon's
# pauses do not advance), the screen comes on, the user presses the power key,
# and a minute and a half later the screen times out; then the event log.
set -uo pipefail
BUILD=${BUILD:-$(cd "$(dirname "$0")/../.." && pwd)/build/host}
export WAKESCOPE="$BUILD/wakescope/wakescope" CTL="$BUILD/tools/wakescope-ctl/wakescope-ctl"
export KEYS="$BUILD/wakescope/tests/wakescope-keys" PLOT="$BUILD/tools/wakescope-plot/wakescope-plot"
export PICTURE="$BUILD/scenarios/wakescope/wakescope.svg"
mkdir -p "$(dirname "$PICTURE")"
for f in "$WAKESCOPE" "$CTL" "$KEYS" "$PLOT"; do [ -x "$f" ] || { echo "missing $f"; exit 1; }; done

# wakescope-keys enters the phone root itself, with the key device in it.
"$KEYS" /bin/bash -c '
set -u
uptime() { printf "%s 0.00\n" "$1" > /proc/uptime; echo "--- uptime now $1 s"; }
wait_for() { for _ in $(seq 1 300); do grep -q -- "$1" /data/daemon.txt && return 0; sleep 0.1; done
             echo "timed out waiting for: $1"; return 1; }
mkdir -p /data/log /sys/class/power_supply/battery
touch /sdcard/wakescope
printf "ro.build.date.utc=%s\nro.product_ship=false\n" $(( $(date +%s) - 86400 )) > /system/build.prop
echo 85 > /sys/class/power_supply/battery/capacity
printf "PowerManagerService.Display\n" > /d/active_wakelocks
uptime 1000.00

echo "--- input device: /dev/input/$(ls /dev/input)"

"$WAKESCOPE" > /data/daemon.txt 2>&1 & daemon_pid=$!
wait_for "open input /dev/input/event0" || exit 1
until "$CTL" 0 "" 2>/dev/null; do sleep 0.1; done
echo "--- daemon up (pid $daemon_pid)"

"$CTL" 2 "screen off: power key" && echo "--- sent screen off"
sleep 2.5
uptime 1300.00
wait_for "wr log   1300.000, 102" || exit 1
echo "--- the tick thread saw the suspend"
"$CTL" 3 "screen on: power key" && echo "--- sent screen on"
echo press > /data/keys
echo "--- pressed the power key"
sleep 1.5
"$CTL" 7 "15000" && echo "--- sent screen timeout 15000 ms"
uptime 1390.00
"$CTL" 2 "screen off: timeout" && echo "--- sent screen off"
wait_for "wr log   1390.000, 2, screen off: timeout" || exit 1

echo; echo "=== daemon messages (Android log, tag Wakescope) ==="
grep -v "^chown:" /data/daemon.txt | sed -E "s/^Wakescope I [0-9-]+ [0-9:]+ +[0-9]+ +[0-9]+ /  /"
echo; echo "=== /data/log/wakescope.log0 ==="
cat /data/log/wakescope.log0
{ kill -9 $daemon_pid && wait $daemon_pid; } 2>/dev/null
echo; echo "=== the picture of the log ==="
"$PLOT" /data/log/wakescope.log* --svg "$PICTURE" || exit 1
grep -q "  1000.500, 101, " /data/log/wakescope.log0 && grep -q "1300.000, 102, " /data/log/wakescope.log0 &&
  grep -q "103, |1|116|" /data/log/wakescope.log0
'
