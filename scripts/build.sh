#!/usr/bin/env bash
# Configures and builds Glyphforge (Release) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
# ccache, when present, makes rebuilds in other checkouts of the same sources cheap.
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}"
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
cmake --build build -j"$(nproc)"
