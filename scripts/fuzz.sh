#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang into build-fuzz/ (the core, the plug-in host and the
# plug-ins instrumented with ASan, UBSan and coverage like the harnesses) and runs them.
#   bash scripts/fuzz.sh [SECONDS] [HARNESS...]    default: 90 seconds for each harness
#   HARNESS: bmp packed_dib rle png palette palette_text spi_blocks spi_gif spi_pcx spi_tga spi_ilbm
# Each run grows fuzz/corpus-HARNESS (not kept in git). What it finds is kept as regression seeds,
# which the regression tests (fuzz_regression_*) run: every input that crashed, leaked or hung in
# fuzz/seeds/found/HARNESS/, and the smallest set of inputs covering what the corpus reached in
# fuzz/seeds/grown/HARNESS/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-90}
shift || true
all=(bmp packed_dib rle png palette palette_text spi_blocks spi_gif spi_pcx spi_tga spi_ilbm)
names=("$@")
[[ ${#names[@]} -gt 0 ]] || names=("${all[@]}")
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGF_FUZZ=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
targets=()
for name in "${names[@]}"; do targets+=("fuzz_$name"); done
cmake --build build-fuzz --target "${targets[@]}" -j2
seeds=(fuzz/seeds)
for d in ../shared/corpora/bmpsuite ../shared/corpora/pngsuite; do
  [[ -d $d ]] && seeds+=("$d")
done
for name in "${names[@]}"; do
  corpus=fuzz/corpus-$name
  found=fuzz/seeds/found/$name
  mkdir -p "$corpus" "$found"
  echo "== fuzz_$name, $seconds s"
  status=0
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build-fuzz/fuzz/fuzz_$name" "$corpus" "${seeds[@]}" -max_total_time="$seconds" \
    -rss_limit_mb=2048 -max_len=200000 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$found/" 2>&1 |
    grep -E $'^#[0-9]+\t(INITED|DONE)|^==[0-9]+==ERROR|SUMMARY|Test unit written|stat::' ||
    status=$?
  [[ $status -eq 0 ]] || echo "fuzz_$name stopped with status $status: see $found/"
  rmdir --ignore-fail-on-non-empty "$found"
  mkdir -p "fuzz/seeds/grown/$name"
  "build-fuzz/fuzz/fuzz_$name" -merge=1 -max_len=200000 -rss_limit_mb=2048 \
    "fuzz/seeds/grown/$name" "$corpus" >/dev/null 2>&1
done
