#!/usr/bin/env bash
# Burst lists measured against recordings of known bursts: generates the quality set (mixed
# bursts of every keying in every format, one SigMF pair, survey recordings of simulated devices)
# and the 2^26-sample cu8 speed recording, runs `tarvix-cli bursts --json` (when the build has it)
# and rtl_433's pulse analyser on each, prints burst_quality's tables, then `tarvix-cli demod
# --json` on each with demod_quality's tables beside the bit rows of rtl_433's analyser, and
# times them all on the speed recording.
#
# Usage: tools/bursts_quality.sh [--build DIR] [--out DIR] [--recordings N] [--quality-only | --speed-only]
#   --build DIR       the build directory (default build/; configured when it is not)
#   --out DIR         where the recordings go (default DIR/bursts-quality; about 1 GB)
#   --recordings N    mixed recordings in the quality set (default 16)
# rtl_433 is a peer measured from here only: installed from Debian when missing, never linked.
# The set is deterministic; recordings already written by the same generator are kept.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
out=
recordings=16
mode=all
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --recordings) recordings=$2; shift 2 ;;
    --quality-only) mode=quality; shift ;;
    --speed-only) mode=speed; shift ;;
    *) echo "usage: $0 [--build DIR] [--out DIR] [--recordings N] [--quality-only | --speed-only]" >&2; exit 2 ;;
  esac
done
out=${out:-$build/bursts-quality}

"$top/tools/setup.sh" "$build"
cmake --build "$build" -j2 --target tarvix_make_bursts tarvix_burst_quality tarvix_demod_quality tarvix-cli >/dev/null
make_bursts=$build/tools/tarvix_make_bursts
quality=$build/tools/tarvix_burst_quality
demod_quality=$build/tools/tarvix_demod_quality
cli=$build/tarvix-cli
mkdir -p "$out"

if ! command -v rtl_433 >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq --no-install-recommends rtl-433 >/dev/null 2>&1 \
      || { apt-get update -qq && apt-get install -y -qq --no-install-recommends rtl-433 >/dev/null; }
  else
    echo "rtl_433 is not installed and this is not root; its columns stay empty (as root: apt-get install rtl-433)" >&2
  fi
fi
have_rtl433=$(command -v rtl_433 >/dev/null && echo yes || echo no)
have_bursts=$("$cli" bursts --help >/dev/null 2>&1 && echo yes || echo no)
[ "$have_bursts" = yes ] || echo "tarvix-cli has no bursts command in $build: its column stays empty" >&2
have_demod=$("$cli" demod --help >/dev/null 2>&1 && echo yes || echo no)

# Writes one recording unless the same generator wrote it already; prints its base path.
generate() {  # NAME ARGS...
  local name=$1; shift
  local truth
  truth=$(compgen -G "$out/${name}_*.truth.json" | head -n 1 || true)
  if [ -z "$truth" ] || [ "$make_bursts" -nt "$truth" ]; then
    rm -f "$out/${name}"_*
    "$make_bursts" --name "$name" "$@" "$out" >/dev/null
    truth=$(compgen -G "$out/${name}_*.truth.json" | head -n 1)
  fi
  echo "${truth%.truth.json}"
}

# The recording's file (the .sigmf-meta of a pair) and, for rtl_433, its data with a format
# prefix where the name does not say it; rtl_433 reads no cs8.
recording_of() {
  local suffix
  for suffix in cu8 cs8 cs16 cf32 sigmf-meta; do
    [ -f "$1.$suffix" ] && { echo "$1.$suffix"; return; }
  done
}
rtl433_input() {
  local base=$1
  if [ -f "$base.sigmf-data" ]; then
    case $(grep -o '"core:datatype": *"[a-z0-9_]*"' "$base.sigmf-meta" | sed 's/.*"\([a-z0-9_]*\)"$/\1/') in
      cu8) echo "cu8:$base.sigmf-data" ;;
      ci16_le) echo "cs16:$base.sigmf-data" ;;
      cf32_le) echo "cf32:$base.sigmf-data" ;;
    esac
    return
  fi
  local file
  file=$(recording_of "$base")
  case $file in *.cs8) ;; *) echo "$file" ;; esac
}
# rtl_433 reads no cs8: for its bit rows the bytes go offset to cu8 in a scratch file.
cu8_of_cs8() {  # BASE
  python3 -c 'import sys; t = bytes((i ^ 0x80) for i in range(256)); open(sys.argv[2], "wb").write(open(sys.argv[1], "rb").read().translate(t))' \
    "$1.cs8" "$out/scratch.cu8"
  echo "$out/scratch.cu8"
}

run_lists() {  # BASE
  local base=$1 file input status
  file=$(recording_of "$base")
  if [ "$have_bursts" = yes ]; then
    status=0
    "$cli" bursts --json "$file" >"$base.bursts.jsonl" 2>"$base.bursts.err" || status=$?
    if [ "$status" -gt 1 ]; then
      echo "tarvix-cli bursts failed on $file: $(head -c 300 "$base.bursts.err")" >&2
      rm -f "$base.bursts.jsonl"
    fi
  fi
  input=$(rtl433_input "$base")
  if [ "$have_rtl433" = yes ] && [ -n "$input" ]; then
    rtl_433 -r "$input" -A -R 0 -F null >"$base.rtl433.txt" 2>&1 || true
    rtl_433 -r "$input" -A -R 0 -F null -Y autolevel >"$base.rtl433-auto.txt" 2>&1 || true
  fi
}

run_demod() {  # BASE
  local base=$1 file input status
  file=$(recording_of "$base")
  if [ "$have_demod" = yes ]; then
    status=0
    "$cli" demod --json "$file" >"$base.demod.jsonl" 2>"$base.demod.err" || status=$?
    [ "$status" -gt 1 ] && echo "tarvix-cli demod failed on $file: $(head -c 300 "$base.demod.err")" >&2
  fi
  if [ "$have_rtl433" = yes ] && [ -f "$base.cs8" ]; then
    input=$(cu8_of_cs8 "$base")
    rtl_433 -r "$input" -A -R 0 -F null -Y autolevel >"$base.rtl433-demod.txt" 2>&1 || true
    rm -f "$input"
  elif [ -f "$base.rtl433-auto.txt" ]; then
    cp "$base.rtl433-auto.txt" "$base.rtl433-demod.txt"
  fi
}

lists=(--records "truth:.truth.json:truth (a check of the measuring)"
       --records "json:.bursts.jsonl:tarvix-cli bursts"
       --records "rtl433:.rtl433.txt:rtl_433 -A"
       --records "rtl433:.rtl433-auto.txt:rtl_433 -A -Y autolevel")

if [ "$mode" != speed ]; then
  formats=(cu8 cs8 cs16 cf32)
  truths=()
  for i in $(seq 1 "$recordings"); do
    args=(--scenario mixed --seed "$i" --duty 0.2 --format "${formats[$((i % 4))]}")
    if [ $((i % 5)) -eq 0 ]; then args+=(--rate 250000 --seconds 16)     # rtl_433's own rate
    elif [ $((i % 7)) -eq 0 ]; then args+=(--rate 2400000 --seconds 4)
    else args+=(--rate 1000000 --seconds 8); fi
    [ "$i" -eq "$recordings" ] && args+=(--sigmf)
    truths+=("$(generate "mixed$i" "${args[@]}").truth.json")
  done
  for i in 1 2; do
    truths+=("$(generate "survey$i" --scenario survey --seed "$i" --duty 0.2 --rate 1000000 --seconds 30 --format cu8).truth.json")
  done
  echo "== Running the lists on ${#truths[@]} recordings in $out"
  for truth in "${truths[@]}"; do
    run_lists "${truth%.truth.json}"
  done
  echo "== Mixed bursts, by class and SNR"
  "$quality" "${lists[@]}" "${truths[@]:0:$recordings}"
  echo
  if [ "$have_bursts" = yes ]; then
    echo "== Mixed bursts, by keying and coding"
    "$quality" --by coding --records "json:.bursts.jsonl:tarvix-cli bursts" "${truths[@]:0:$recordings}"
    echo
  fi
  echo "== All recordings by their SNR over the whole band, where full-band detectors set their level"
  "$quality" --snr full "${lists[@]:2}" "${truths[@]}" | grep -E '^(###|\| all|\| \*\*all)'
  echo
  echo "== Survey recordings"
  "$quality" --brief "${lists[@]}" "${truths[@]:$recordings}"
  if [ "$have_demod" = yes ]; then
    for truth in "${truths[@]}"; do
      run_demod "${truth%.truth.json}"
    done
    echo
    echo "== Demodulation, all recordings (rtl_433's rows with -Y autolevel; cs8 read as cu8 for it)"
    "$demod_quality" --rtl433 ".rtl433-demod.txt:rtl_433 -A -Y autolevel" "${truths[@]}"
  fi
  if [ "$have_bursts" = yes ]; then
    echo
    echo "== Kinds on the survey recordings"
    for truth in "${truths[@]:$recordings}"; do
      base=${truth%.truth.json}
      "$cli" bursts --kinds --json "$(recording_of "$base")" >"$base.kinds.jsonl" 2>"$base.kinds.err" || true
    done
    "$quality" --kinds --records "json:.kinds.jsonl:tarvix-cli bursts --kinds" "${truths[@]:$recordings}"
  fi
  captures=$top/../shared/captures
  if [ "$have_demod" = yes ] && [ -f "$captures/reference.json" ]; then
    echo
    echo "== Real captures beside their reference (rtl_433's analyser)"
    python3 "$top/tools/captures_quality.py" "$cli" "$captures"
  fi
fi

if [ "$mode" != quality ]; then
  base=$(generate bench --scenario mixed --seed 1 --samples 67108864 --duty 0.05 --format cu8)
  file=$base.cu8
  echo
  echo "== Speed on $file (2^26 samples, 5 % in bursts), in the page cache"
  cat "$file" >/dev/null
  commands=()
  [ "$have_bursts" = yes ] && commands+=("$cli bursts --json $file")
  [ "$have_demod" = yes ] && commands+=("$cli demod --json $file")
  [ "$have_rtl433" = yes ] && commands+=("rtl_433 -r $file -A -R 0 -F null")
  if [ ${#commands[@]} -gt 0 ]; then
    if command -v hyperfine >/dev/null; then
      hyperfine --warmup 1 --runs 5 "${commands[@]}"
    else
      for command in "${commands[@]}"; do
        for run in 1 2 3; do
          /usr/bin/time -f "%e s wall, %U s user, %S s system, %M KB peak: $command" $command >/dev/null 2>"$out/time.err" || true
          tail -n 1 "$out/time.err"
        done
      done
    fi
  fi
  run_lists "$base"
  "$quality" --brief "${lists[@]}" "$base.truth.json"
fi
