#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs each for a
# bounded time (FUZZ_SECONDS, default 30). Exits non-zero on a crash, a sanitizer report or a
# broken invariant; the input that caused it is kept under build-fuzz/artifacts/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${FUZZ_SECONDS:-30}
# The readers of recordings' names, metadata and headers are smaller; each gets its own bound.
format_seconds=${FUZZ_FORMAT_SECONDS:-15}

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing (tools/setup.sh installs it)" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DTARVIX_FUZZ=ON -DTARVIX_TESTS=ON \
    -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build "$build" --target fuzz_markers fuzz_names fuzz_sigmf fuzz_wav -j"$(nproc)"

# The committed seeds stay as they are; what the fuzzer learns goes into the build folder.
corpus="$build/corpus/markers"
artifacts="$build/artifacts"
mkdir -p "$corpus" "$artifacts"
# A small quarantine keeps the memory figure of a run about the code, not about ASan's store of
# freed blocks.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/tests/fuzz/fuzz_markers" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$corpus" "$top/tests/fuzz/corpus"
echo "fuzz.sh: fuzz_markers ran ${seconds} s without a finding"

for target in names sigmf wav; do
  mkdir -p "$build/corpus/$target"
  "$build/tests/fuzz/fuzz_$target" -max_total_time="$format_seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$build/corpus/$target" "$top/tests/fuzz/corpus-$target"
  echo "fuzz.sh: fuzz_$target ran ${format_seconds} s without a finding"
done
