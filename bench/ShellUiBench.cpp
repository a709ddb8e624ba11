// The editor shell on real widgets (offscreen): opening a large picture into a document window,
// and painting a full-screen view of a canvas at magnification 1 and 2.
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "documents/ui/ChildWin.h"
#include "drawing/ui/UDrawArea.h"
#include "formats/DvDIB.h"
#include "widgets/OpaquePaintBox.h"

#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace gf;

namespace {

QTemporaryDir* Dir() {
    static QTemporaryDir dir;
    return &dir;
}

// An 8192 x 8192 sprite sheet written once as an 8-bit BMP.
const QString& BigFile() {
    static const QString path = [] {
        IndexedBitmap b(8192, 8192);
        for (int y = 0; y < 8192; ++y) {
            std::uint8_t* row = b.Row(y);
            for (int x = 0; x < 8192; ++x)
                row[x] = static_cast<std::uint8_t>(((x >> 4) ^ (y >> 4)) & 255);
        }
        for (int i = 0; i < 256; ++i)
            b.ColorTable()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7),
                                 static_cast<std::uint8_t>(255 - i), 0};
        TDvDIB dib;
        dib.Assign(b);
        const QString p = Dir()->filePath(QStringLiteral("big.bmp"));
        dib.SaveToFile(p.toStdString());
        return p;
    }();
    return path;
}

// From the open command to the document window laid out around the picture.
void BM_OpenLargeBmpIntoWindow(benchmark::State& state) {
    SetMessageBoxHook([](const QString&, QMessageBox::Icon, QMessageBox::StandardButtons) {
        return QMessageBox::Ok;
    });
    TGlyphforgeMainForm form;
    form.resize(1280, 900);
    form.show();
    const QString& file = BigFile();
    for (auto _ : state) {
        TChildForm* doc = form.LoadImageFile(nullptr, file);
        QApplication::processEvents();
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        // Closing the document through the session takes its window along.
        form.Session().CloseDocument(doc->DocumentID());
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// Painting a 1920 x 1080 view of the canvas: magnify the visible part, then show it through the
// document's colour table.
void BM_PaintBoxPaintFullView(benchmark::State& state) {
    static TGlyphforgeMainForm* form = [] {
        auto* f = new TGlyphforgeMainForm;
        f->resize(1280, 900);
        f->show();
        return f;
    }();
    static TChildForm* doc = form->LoadImageFile(nullptr, BigFile());
    form->Session().SetCharaZoom(static_cast<int>(state.range(0)));
    QImage target(1920, 1080, QImage::Format_RGB32);
    const QRect clip(64, 64, 1920, 1080);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.translate(-clip.topLeft());
        doc->PaintBox()->OnPaint(painter, clip);
    }
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}

// The drawing area's paint of a full 800 x 600 view: Render of the visible cells with both
// grids, then the blit through the document's colour table.
void BM_DrawAreaPaint800x600(benchmark::State& state) {
    static TGlyphforgeMainForm* form = [] {
        auto* f = new TGlyphforgeMainForm;
        f->resize(1400, 900);
        f->show();
        return f;
    }();
    static TChildForm* doc = form->LoadImageFile(nullptr, BigFile());
    (void)doc;
    TDrawAreaModel& m = form->DrawArea()->Model;
    m.SetCharaSize(192, 192);
    form->Session().SetGrids(true, true);
    m.SetZoom(static_cast<int>(state.range(0)));
    m.SetClientSize(800, 600); // an 800 x 600 drawing area
    QImage target(800, 600, QImage::Format_RGB32);
    const QRect clip(0, 0, 800, 600);
    for (auto _ : state) {
        QPainter painter(&target);
        form->DrawArea()->PaintBox()->OnPaint(painter, clip);
    }
    state.counters["visible_cells"] = m.VisibleWidth() * m.VisibleHeight();
}

} // namespace

BENCHMARK(BM_DrawAreaPaint800x600)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(6)
    ->Arg(8)
    ->Arg(12)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_OpenLargeBmpIntoWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PaintBoxPaintFullView)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
