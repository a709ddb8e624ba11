// BMP reading and writing of 4096 x 4096 pictures, 8-bit and 24-bit, through files in memory
// (/dev/shm where it exists, as the peers are measured), so the disk does not decide the figures.
#include "bitmap/IndexedBitmap.h"
#include "formats/DvDIB.h"
#include "formats/Stream.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace gf;

namespace {

// Side length of both test pictures; each benchmark reports Side * Side = 16,777,216 pixels per
// iteration as its items processed.
constexpr int Side = 4096;

std::string TempPath(const std::string& name) {
    // The directory is made once, on the first call, and every later name lands in it; /dev/shm is
    // used when it exists, otherwise the system temporary directory.
    static const std::string dir = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string tmpl = (base / "gf-bench-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so the string needs writable storage; without the
        // directory no benchmark can run, hence the abort.
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        std::atexit([] {
            std::error_code ec;
            // TempPath("") returns the directory plus a trailing "/", so dropping the last
            // character gives the directory itself; removal errors are ignored through the
            // error_code.
            std::filesystem::remove_all(TempPath("").substr(0, TempPath("").size() - 1), ec);
        });
        return tmpl;
    }();
    return dir + "/" + name;
}

// Flat areas, ramps and a little noise, like a sheet of sprites.
const TDvDIB& Sprite8() {
    // Built once on first use. The picture is split into 64 x 64 tiles and (x >> 6) + (y >> 6) mod
    // 4 picks each tile's kind: flat index 16, a diagonal ramp, stripes 8 pixels wide, or noise
    // from the generator's top byte. For example, x = 70, y = 10 gives kind 1 and v = 80 & 63 =
    // 16. The generator advances on every pixel, so the noise differs from tile to tile.
    static const TDvDIB dib = [] {
        IndexedBitmap b(Side, Side);
        std::uint32_t seed = 12345;
        for (int y = 0; y < Side; ++y) {
            std::uint8_t* row = b.Row(y);
            for (int x = 0; x < Side; ++x) {
                seed = seed * 1664525u + 1013904223u;
                int tile = ((x >> 6) + (y >> 6)) & 3;
                int v = tile == 0   ? 16
                        : tile == 1 ? (x + y) & 63
                        : tile == 2 ? (x >> 3) & 15
                                    : seed >> 24;
                row[x] = static_cast<std::uint8_t>(v);
            }
        }
        for (int i = 0; i < 256; ++i)
            b.ColorTable()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                                 static_cast<std::uint8_t>(255 - i), 0};
        TDvDIB d;
        d.Assign(b);
        return d;
    }();
    return dib;
}

const TDvDIB& Photo24() {
    static const TDvDIB dib = [] {
        TDvDIB d;
        d.Assign(&Sprite8());
        // Converts the 8-bit sprite picture to 24 bits per pixel. The loop then XORs each byte
        // with the generator's top 3 bits, a change of 0 to 7, so colours vary slightly from pixel
        // to pixel.
        d.SetPixelFormat(TDvPixelFormat::dvpf24Bit);
        std::uint8_t* bits = d.MutableInternal().Infos.Bits();
        std::uint32_t seed = 99;
        for (std::size_t i = 0; i < static_cast<std::size_t>(d.Infos().BitsSize); ++i) {
            seed = seed * 1664525u + 1013904223u;
            bits[i] = static_cast<std::uint8_t>(bits[i] ^ (seed >> 29));
        }
        return d;
    }();
    return dib;
}

const std::string& SavedFile(const TDvDIB& dib, const std::string& name) {
    static std::string paths[2];
    // One cached path per slot: "in24.bmp" uses slot 1 and any other name uses slot 0. The file is
    // written only on the first call for its slot. Later calls reuse it whatever dib they pass.
    std::string& p = paths[name == "in24.bmp"];
    if (p.empty()) {
        p = TempPath(name);
        TFileStream out(p, TFileStream::Mode::Create);
        dib.SaveToStream(out);
    }
    return p;
}

void Read(benchmark::State& state, const TDvDIB& source, const std::string& name) {
    const std::string& path = SavedFile(source, name);
    for (auto _ : state) {
        TDvDIB dib;
        dib.LoadFromFile(path);
        benchmark::DoNotOptimize(dib.Infos().Bits());
    }
    // Counted in pixels rather than bytes, so the 8-bit and 24-bit figures can be compared per
    // pixel.
    state.SetItemsProcessed(state.iterations() * Side * Side);
}

// The writer alone, into a plain file (what other programs' "save" does).
void Write(benchmark::State& state, const TDvDIB& source, const std::string& name) {
    const std::string path = TempPath(name);
    for (auto _ : state) {
        // Each iteration opens the same path in Create mode, so it rewrites the previous
        // iteration's file rather than adding a new one.
        TFileStream out(path, TFileStream::Mode::Create);
        source.SaveToStream(out);
    }
    state.SetItemsProcessed(state.iterations() * Side * Side);
}

// The editor's save: temporary file, flushed to the disk, renamed over the target.
void SaveAtomically(benchmark::State& state, const TDvDIB& source, const std::string& name) {
    const std::string path = TempPath(name);
    for (auto _ : state)
        source.SaveToFile(path);
    state.SetItemsProcessed(state.iterations() * Side * Side);
}

void BM_Bmp8Read(benchmark::State& s) {
    Read(s, Sprite8(), "in8.bmp");
}
void BM_Bmp8Write(benchmark::State& s) {
    Write(s, Sprite8(), "out8.bmp");
}
void BM_Bmp8SaveToFileFsync(benchmark::State& s) {
    SaveAtomically(s, Sprite8(), "atomic8.bmp");
}
void BM_Bmp24Read(benchmark::State& s) {
    Read(s, Photo24(), "in24.bmp");
}
void BM_Bmp24Write(benchmark::State& s) {
    Write(s, Photo24(), "out24.bmp");
}

} // namespace

// Wall time is used so that time spent in file system calls counts, not only CPU time.
BENCHMARK(BM_Bmp8Read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bmp8Write)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bmp8SaveToFileFsync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bmp24Read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bmp24Write)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
