#!/usr/bin/env bash
# Scores a build's tarvix-cli on an existing quality set (tools/bursts_quality.sh --quality-only) without regenerating it.
# Usage: tools/score_quality.sh BUILD_DIR SET_DIR OUT_DIR [bursts|demod|kinds|all] [extra quality-tool args]
# OUT_DIR gets symlinks to the recordings and truths plus this build's .bursts.jsonl/.demod.jsonl.
# Runs the recordings one at a time (nice'd) so it shares the 2 cores politely.
set -euo pipefail
build=$(cd "$1" && pwd); src=$(cd "$2" && pwd); out=$3; what=${4:-all}; shift 4 || shift $#
mkdir -p "$out"; out=$(cd "$out" && pwd)
for f in "$src"/*.truth.json "$src"/*.cu8 "$src"/*.cs8 "$src"/*.cs16 "$src"/*.cf32 "$src"/*.sigmf-data "$src"/*.sigmf-meta "$src"/*.rtl433*.txt; do
  [ -e "$f" ] || continue
  [ -e "$out/$(basename "$f")" ] || ln -s "$f" "$out/$(basename "$f")"
done
rec() { for s in cu8 cs8 cs16 cf32 sigmf-meta; do [ -e "$1.$s" ] && { echo "$1.$s"; return; }; done; }
mixed=(); survey=()
for i in $(seq 1 16); do mixed+=("$(ls "$out"/mixed${i}_*.truth.json)"); done
for i in 1 2; do survey+=("$(ls "$out"/survey${i}_*.truth.json)"); done
all=("${mixed[@]}" "${survey[@]}")
cli=$build/tarvix-cli
if [ "$what" = bursts ] || [ "$what" = all ]; then
  for t in "${all[@]}"; do b=${t%.truth.json}; nice "$cli" bursts --json "$(rec "$b")" >"$b.bursts.jsonl" 2>"$b.bursts.err" || true; done
  echo "== bursts, mixed, by class"
  "$build/tools/tarvix_burst_quality" --records "json:.bursts.jsonl:tarvix-cli bursts" "$@" "${mixed[@]}"
  echo "== bursts, mixed, by coding"
  "$build/tools/tarvix_burst_quality" --by coding --records "json:.bursts.jsonl:tarvix-cli bursts" "${mixed[@]}"
  echo "== bursts, survey"
  "$build/tools/tarvix_burst_quality" --brief --records "json:.bursts.jsonl:tarvix-cli bursts" "${survey[@]}"
fi
if [ "$what" = demod ] || [ "$what" = all ]; then
  for t in "${all[@]}"; do b=${t%.truth.json}; nice "$cli" demod --json "$(rec "$b")" >"$b.demod.jsonl" 2>"$b.demod.err" || true; done
  echo "== demodulation, all recordings"
  "$build/tools/tarvix_demod_quality" "$@" "${all[@]}"
fi
if [ "$what" = kinds ] || [ "$what" = all ]; then
  for t in "${survey[@]}"; do b=${t%.truth.json}; nice "$cli" bursts --kinds --json "$(rec "$b")" >"$b.kinds.jsonl" 2>"$b.kinds.err" || true; done
  echo "== kinds, survey"
  "$build/tools/tarvix_burst_quality" --kinds --records "json:.kinds.jsonl:tarvix-cli bursts --kinds" "${survey[@]}"
fi
