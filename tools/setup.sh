#!/usr/bin/env bash
# Installs what Tarvix needs from Debian's packages, then configures a build directory.
# Usage: tools/setup.sh [BUILD_DIR [extra cmake arguments...]]
set -euo pipefail

packages=(cmake make g++ pkg-config qtbase5-dev qtbase5-dev-tools libfftw3-dev fonts-dejavu-core
          clang libclang-rt-14-dev libbenchmark-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    # A fresh Debian has no sudo, so the line is the one to run as root, exactly as we would.
    echo "Tarvix needs Debian packages that are not installed: ${missing[*]}" >&2
    echo "Install them as root with this line, or run this command again as root:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi

if [ $# -ge 1 ]; then
  top=$(cd "$(dirname "$0")/.." && pwd)
  build=$1; shift
  if [ ! -f "$build/CMakeCache.txt" ] || [ $# -gt 0 ]; then
    cmake -S "$top" -B "$build" "$@" >/dev/null
  fi
fi
