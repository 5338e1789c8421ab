#!/bin/sh
# Builds the entry-point fuzzer with clang and runs it for SECONDS (default 60)
# inside a private phone root (user and mount namespaces, as the tests use).
# Usage: libhrspo2/fuzz/run-fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${2:-$root/build/hrspo2-fuzz}
. "$root/scripts/fuzz-prepare.sh"
# Seeds (see entry_fuzz.cc for the commands): the older part (register 85)
# and the newer part (0, IR 255, red 255), each with 2400 samples of a 72 BPM
# pulse at 70 % of full scale, long enough for heart-rate reports; the pulse
# with shaking and a NaN in x every 7th sample; the end-of-line test asked
# for, phases 2 and 3 selected, and ended.
run='\001\260\004\263\100\060\200\000\012\000\001'
printf "\000\001\001\000$run$run" > "$corpus/seed-older"
printf "\003\001\001\000$run$run" > "$corpus/seed-newer"
printf "\000\001\001\000$run\001\260\004\263\100\060\200\100\030\030\007" > "$corpus/seed-motion"
short='\001\130\002\263\100\060\200\000\012\000\001'
printf "\000\001\001\000$short\002\004$short\003\005$short\003\006$short\002\003$short" > "$corpus/seed-eol"
"$build/hrspo2_entry_fuzz" -artifact_prefix="$build/" -max_total_time="$seconds" -max_len=2048 \
  -print_final_stats=1 "$corpus"
