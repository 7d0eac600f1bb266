#!/usr/bin/env bash
# Installs what is missing, builds in build/ and starts Tarvix.
# With no argument it opens the demo recording; otherwise the arguments go to tarvix unchanged.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" "$top/build"
cmake --build "$top/build" --target tarvix demo -j"$(nproc)"
if [ $# -eq 0 ]; then
  exec "$top/build/tarvix" "$top/build/demo/demo.sgn" -r 48000
fi
exec "$top/build/tarvix" "$@"
