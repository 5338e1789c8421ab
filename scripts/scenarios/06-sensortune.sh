#!/usr/bin/env bash
# The camera stack loads libsensortune.so and asks for its tuning block three
# times: with no override files, with a default file, and with a sub-module file.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/host}

echo "== imx240 hfr 1080p tuning module: built-in data, default file, sub-module file =="
BUILD=$BUILD "$ROOT/scripts/sandbox-run" "$BUILD/tools/hal-demo/sensortune-demo" \
  "$BUILD/camera/sensortune/libsensortune.so"
