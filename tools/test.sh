#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite twice: plain, then under
# AddressSanitizer and UndefinedBehaviorSanitizer; then fuzzes the marker file code briefly.
# Exits non-zero on any failure or sanitizer report.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== Plain build"
"$top/tools/setup.sh" "$top/build"
cmake --build "$top/build" -j"$jobs"
(cd "$top/build" && ctest --output-on-failure -j"$jobs")

echo "== Sanitizer build"
if grep -qs "TARVIX_SANITIZE:BOOL=ON" "$top/build-asan/CMakeCache.txt"; then
  "$top/tools/setup.sh" "$top/build-asan"
else
  "$top/tools/setup.sh" "$top/build-asan" -DTARVIX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
fi
cmake --build "$top/build-asan" -j"$jobs"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$top/build-asan" && ctest --output-on-failure -j"$jobs")

if [ -x "$top/tools/fuzz.sh" ]; then
  echo "== Fuzzing"
  "$top/tools/fuzz.sh"
fi
echo "== All tests passed"
