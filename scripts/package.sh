#!/usr/bin/env bash
# Builds the Debian package of Glyphforge into build/: glyphforge_<version>_<arch>.deb, installing
# into /usr, with its dependencies taken from the shared libraries the programs link, and checks
# it with lintian when lintian is installed (an error or a warning fails the script).
# Only what the package holds is built, in a build tree of its own (build/package), so the
# tests, benchmarks, fuzzers and developer tools of build/ are neither built nor reconfigured.
# Install it with: dpkg -i build/glyphforge_*.deb (apt-get install -f pulls missing libraries).
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}"
fi
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DGF_BUILD_TESTS=OFF -DGF_BUILD_BENCH=OFF \
  -DGF_BUILD_TOOLS=OFF -DGF_FUZZ=OFF "${launcher[@]}" "$@"
cmake --build build/package -j"$(nproc)"
rm -f build/package/glyphforge_*.deb
(cd build/package && cpack -G DEB)
deb=$(ls -1 build/package/glyphforge_*.deb)
mv "$deb" build/
deb="$PWD/build/$(basename "$deb")"
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb"
fi
echo "$deb"
