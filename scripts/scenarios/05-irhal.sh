#!/usr/bin/env bash
# The platform's infrared service loads libirhal.so, opens the transmitter and
# sends patterns; a plain file stands in for the kernel driver's ir_send.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/host}

echo "== consumer infrared module: open, carrier range, transmit =="
BUILD=$BUILD "$ROOT/scripts/sandbox-run" "$BUILD/tools/hal-demo/irhal-demo" \
  "$BUILD/libirhal/libirhal.so"
