# Sourced by each component's fuzz/run-fuzz.sh once it has set $here (its
# fuzz folder) and $build: without clang the fuzzer is skipped; otherwise the
# folder's clang project is built in $build and $corpus is made ready.
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found (apt-get install clang): fuzzer skipped" >&2
  exit 0
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" >/dev/null
[ -z "${VTX_FUZZ_BUILD_ONLY:-}" ] || exit 0
corpus="$build/corpus"
mkdir -p "$corpus"
