#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang, ASan and UBSan, and runs one of them.
#   bash scripts/fuzz.sh HARNESS [SECONDS]    HARNESS: bmp packed_dib rle png palette palette_text spi_blocks
#                                               spi_gif spi_pcx spi_tga spi_ilbm
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:?harness: bmp, packed_dib, rle, png, palette, palette_text, spi_blocks, spi_gif, spi_pcx, spi_tga or spi_ilbm}
seconds=${2:-300}
CC=clang CXX=clang++ cmake -S . -B fuzz-build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGF_FUZZ=ON \
  -DCMAKE_C_FLAGS="-fsanitize=address,undefined -fsanitize=fuzzer-no-link" \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION" >/dev/null
cmake --build fuzz-build --target "fuzz_$name" -j"$(nproc)"
corpus=fuzz/corpus-$name
mkdir -p "$corpus"
seeds=(fuzz/seeds)
for d in ../shared/corpora/bmpsuite ../shared/corpora/pngsuite; do
  [[ -d $d ]] && seeds+=("$d")
done
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "fuzz-build/fuzz/fuzz_$name" "$corpus" "${seeds[@]}" -max_total_time="$seconds" \
  -rss_limit_mb=2048 -max_len=200000 -print_final_stats=1
