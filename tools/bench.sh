#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in build-bench/ (Release) and runs them all.
# Extra arguments go to every benchmark (for example --benchmark_filter=BM_Frame). Ends with the
# burst list timed beside rtl_433 (tools/bursts_quality.sh --speed-only).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM=offscreen
"$top/tools/setup.sh" "$top/build-bench"
if ! grep -q "TARVIX_BENCH:BOOL=ON" "$top/build-bench/CMakeCache.txt"; then
  cmake -S "$top" -B "$top/build-bench" -DTARVIX_BENCH=ON -DTARVIX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$top/build-bench" -j"$(nproc)"
for bench in "$top"/build-bench/bench/bench_*; do
  # Only the programs: the build keeps a bench_*_autogen folder beside each.
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" --benchmark_min_time=0.2 "$@"
done
if [ -x "$top/build-bench/bench/bench_pipeline" ]; then
  echo "== memory"
  "$top/build-bench/bench/bench_pipeline" --memory
fi
# The burst list beside rtl_433's pulse analyser on the same generated 2^26-sample recording.
echo "== bursts against rtl_433"
"$top/tools/bursts_quality.sh" --build "$top/build-bench" --speed-only
