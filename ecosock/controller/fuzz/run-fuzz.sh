#!/bin/sh
# Builds the package list fuzzer with clang and runs it for SECONDS (default 60).
# Usage: ecosock/controller/fuzz/run-fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${2:-$root/build/fuzz-ecosock-controller}
. "$root/scripts/fuzz-prepare.sh"
for seed in "com.facebook.katana 10061 0 /data/user/0/com.facebook.katana default 3003\nflipboard.app 10063 0 x\n" \
            "com.android.email 10062\nwongi.weather 19999 1 /data/data/wongi.weather default none"; do
  printf "$seed" > "$corpus/seed-$(printf '%s' "$seed" | cksum | cut -d' ' -f1)"
done
"$build/ecosock_package_list_fuzz" -artifact_prefix="$build/" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$corpus"
