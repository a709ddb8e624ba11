// Times one operation in-process and prints "BENCH_MS=<ms>" per run, so the figures sit beside
// the peers' in one report (shared/bench/peers.sh --extra bench/peer_extra.sh).
//   PeerOps OP INPUT OUTDIR [RUNS [PALETTE]]
// OP: bmp8.read bmp8.write bmp8.save bmp24.read bmp24.write bmp8rle.read png8.read png8.write
//     quant256.nodither quant256.high gif.write-anim gif.read pcx.read tga.read rotate.90
//     rotate.free30 stretch.x2
//     remap.fs remap.nodither (INPUT onto the palette file PALETTE: error diffusion, nearest)
//     remap.fs1 (the error diffusion kept on one thread, to compare with remap.fs)
#include "animation/FrameExport.h"
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Transforms.h"
#include "formats/DvDIB.h"
#include "formats/ZentilPng.h"
#include "palette/PaletteFormats.h"
#include "palette/Remap.h"
#include "plugins/SPIDvDIB.h"
#include "plugins/SPIs.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

using namespace gf;

namespace {

double TimeOnce(const std::function<void()>& op) {
    auto t0 = std::chrono::steady_clock::now();
    op();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// One untimed warm-up, then `runs` timed runs; `prepare` runs untimed before each.
void Measure(int runs, const std::function<void()>& prepare, const std::function<void()>& op) {
    prepare();
    op();
    for (int i = 0; i < runs; ++i) {
        prepare();
        std::printf("BENCH_MS=%.3f\n", TimeOnce(op));
        std::fflush(stdout);
    }
}

void WriteFile(const TDvDIB& dib, const std::string& path) {
    TFileStream out(path, TFileStream::Mode::Create);
    dib.SaveToStream(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: PeerOps OP INPUT OUTDIR [RUNS [PALETTE]]\n");
        return 2;
    }
    const std::string op = argv[1], in = argv[2], outDir = argv[3];
    const int runs = argc > 4 ? std::atoi(argv[4]) : 3;
    auto nothing = [] {};
    try {
        if (op == "bmp8.read" || op == "bmp24.read") {
            Measure(runs, nothing, [&] {
                TDvDIB dib;
                dib.LoadFromFile(in);
            });
        } else if (op == "bmp8.write" || op == "bmp24.write") {
            TDvDIB dib;
            dib.LoadFromFile(in);
            Measure(runs, nothing, [&] { WriteFile(dib, outDir + "/gf_write.bmp"); });
        } else if (op == "bmp8.save") {
            TDvDIB dib;
            dib.LoadFromFile(in);
            Measure(runs, nothing, [&] { dib.SaveToFile(outDir + "/gf_save.bmp"); });
        } else if (op == "bmp8rle.read") {
            Measure(runs, nothing, [&] {
                TDvDIB dib;
                dib.LoadFromFile(in);
                dib.SetPixelFormat(TDvPixelFormat::dvpf8Bit);
            });
        } else if (op == "png8.read") {
            Measure(runs, nothing, [&] {
                TDvDIB dib;
                LoadPngFromFile(dib, in);
            });
        } else if (op == "png8.write") {
            TDvDIB dib;
            LoadPngFromFile(dib, in);
            IndexedBitmap bitmap;
            dib.AssignTo(bitmap);
            Measure(runs, nothing, [&] {
                TFileStream out(outDir + "/gf_write.png", TFileStream::Mode::Create);
                SavePngToStream(bitmap, out);
            });
        } else if (op == "quant256.nodither" || op == "quant256.high") {
            TDvDIB source;
            source.LoadFromFile(in);
            TDvDIB work;
            work.ReductionQuality = op == "quant256.high" ? 1 : 0;
            // A private copy of the pixels before each run, so the run itself only reduces.
            Measure(
                runs,
                [&] {
                    work.Assign(&source);
                    work.ReductionQuality = op == "quant256.high" ? 1 : 0;
                    work.UniqueDIB();
                },
                [&] { work.SetPixelFormat(TDvPixelFormat::dvpf8Bit); });
        } else if (op == "gif.read" || op == "pcx.read" || op == "tga.read") {
            // The editor's open path for a plug-in format: whole file in, checked 8-bit DIB out.
            TSPIs host;
            host.AppDir = GF_PLUGIN_BUILD_DIR;
            host.Search();
            TSPIImporter importer(host);
            Measure(runs, nothing, [&] {
                TDvDIB dib;
                int transparentIndex = -1;
                if (!importer.Import(in, dib, transparentIndex))
                    throw EInvalidGraphic("no plug-in read " + in);
            });
        } else if (op == "gif.write-anim") {
            // The 64 cells (k mod 16, k div 16) of 256 x 256 pixels, 100 ms each, as one GIF.
            TDvDIB dib;
            dib.LoadFromFile(in);
            IndexedBitmap sheet;
            dib.AssignTo(sheet);
            std::vector<TFrame> frames;
            for (int k = 0; k < 64; ++k)
                frames.push_back({{k % 16, k / 16}, 100});
            const TFrameSheet cells{&sheet, 256, 256, 1};
            Measure(runs, nothing, [&] {
                ExportFramesAsGif(cells, frames, sheet.ColorTable(), outDir + "/gf_anim.gif");
            });
        } else if (op == "rotate.90" || op == "rotate.free30" || op == "stretch.x2") {
            // The drawing area's transforms on the whole sprite sheet, each run from a fresh
            // copy (made untimed): a quarter turn clockwise, 30 degrees clockwise with fill 0,
            // and nearest-neighbour stretching to twice each side.
            TDvDIB dib;
            dib.LoadFromFile(in);
            IndexedBitmap sheet;
            dib.AssignTo(sheet);
            IndexedBitmap work;
            Measure(
                runs, [&] { work = sheet; },
                [&] {
                    if (op == "rotate.90")
                        RotateRight90(work);
                    else if (op == "rotate.free30")
                        RotateFree(work, 30, 0);
                    else
                        StretchBitmap(work, 2 * sheet.Width(), 2 * sheet.Height());
                });
        } else if (op == "remap.fs" || op == "remap.nodither" || op == "remap.fs1") {
            // The picture as the editor holds it, and the palette as the loader reads it; a
            // fresh copy of the pixels before each run, so the run itself only remaps.
            if (argc < 6)
                throw std::invalid_argument(op + " needs RUNS and PALETTE");
            TDvDIB dib;
            dib.LoadFromFile(in);
            IndexedBitmap source;
            dib.AssignTo(source);
            PaletteEntries old{};
            for (std::size_t i = 0; i < 256; ++i)
                old[i] = ToPaletteEntry(source.ColorTable()[i]);
            const PaletteEntries target = ReadPaletteFileAny(argv[5]).Entries;
            const TRemapMode mode = op == "remap.fs" ? TRemapMode::Diffuse : TRemapMode::Nearest;
            IndexedBitmap work;
            if (op == "remap.fs1")
                Measure(
                    runs, [&] { work = source; },
                    [&] {
                        detail::DiffuseRemapOnThreads(work, target, old, false, false, nullptr, 1);
                    });
            else
                Measure(
                    runs, [&] { work = source; },
                    [&] { RemapToPalette(work, target, old, mode, false, false); });
        } else {
            std::fprintf(stderr, "unknown operation %s\n", op.c_str());
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
