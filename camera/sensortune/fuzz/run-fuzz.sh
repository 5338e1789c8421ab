#!/bin/sh
# Builds the tuning-file fuzzer with clang and runs it for SECONDS (default 60)
# inside a private phone root (user and mount namespaces, as the tests use).
# Usage: camera/sensortune/fuzz/run-fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${2:-$root/build/sensortune-fuzz}
. "$root/scripts/fuzz-prepare.sh"
# Seeds: no files; a default file of the required size with a built
# sub-module file of three records (IDs 1, 3, 5, flags set, one version text
# filling its 256 bytes); a default file one byte short with a raw sub-module
# file whose count is 2 and whose records end early.
printf '\000' > "$corpus/seed-none"
printf '\007\003\001\200\000\001\000\003\001\001\005abcde\021\004\002\377\042\006\003\020xyzxyzxyzxyzxyzxy\100' > "$corpus/seed-built"
printf '\015\002\000\000\200\005\001\004\003\002\001\000\000\000\002\000\000\000\003\000\000\000v1\000' > "$corpus/seed-raw"
"$build/sensortune_chromatix_fuzz" -artifact_prefix="$build/" -max_total_time="$seconds" -max_len=4096 \
  -print_final_stats=1 "$corpus"
