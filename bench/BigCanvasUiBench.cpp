// Big documents in the real main window (offscreen): each step as the user gives it (menu
// command, tool panel button), timed until the window has handled every event it caused,
// repaints included.
//   16384 x 4096 canvas: Transfer All (F3), Select All, a flip button, undo, redo.
//   8000 x 8000 picture pasted into the drawing area, then a shift and a flip of it.
// Peak resident memory is reported as the counter peak_rss_mb (the process's high-water mark).
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "documents/ui/ChildWin.h"
#include "drawing/ui/UDrawArea.h"
#include "formats/DvDIB.h"
#include "platform/PictureClipboard.h"
#include "toolpanel/ui/UIntegrator.h"
#include "widgets/MenuButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

using namespace gf;

namespace {

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

IndexedBitmap Pattern(int w, int h) {
    IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = b.Row(y);
        for (int x = 0; x < w; ++x)
            row[x] = static_cast<std::uint8_t>(((x >> 3) ^ (y >> 3)) & 255);
    }
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7),
                             static_cast<std::uint8_t>(255 - i), 0};
    return b;
}

class Editor {
public:
    Editor() {
        SetMessageBoxHook([](const QString&, QMessageBox::Icon, QMessageBox::StandardButtons) {
            return QMessageBox::No;
        });
        form = std::make_unique<TGlyphforgeMainForm>();
        form->resize(1280, 900);
        form->show();
        QApplication::processEvents();
    }
    ~Editor() {
        for (TChildForm* d : form->Documents())
            form->Session().SetModified(d->DocumentID(), false);
        form->close();
    }
    TChildForm* Open(const IndexedBitmap& b) {
        TDvDIB dib;
        dib.Assign(b);
        const QString path = dir.filePath(QStringLiteral("big.bmp"));
        dib.SaveToFile(path.toStdString());
        TChildForm* doc = form->LoadImageFile(nullptr, path);
        QApplication::processEvents();
        return doc;
    }
    void Trigger(Command c) {
        form->Action(c)->trigger();
        QApplication::processEvents();
    }
    void Button(int n) {
        form->ToolPanel()->TransformButton(n)->click();
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    std::unique_ptr<TGlyphforgeMainForm> form;
};

// One step of a sequence, timed; the steps before it run untimed each iteration.
enum class Step { TransferAll, SelectAll, Flip, Undo, Redo };

void BM_Canvas16384x4096(benchmark::State& state) {
    const auto step = static_cast<Step>(state.range(0));
    Editor e;
    e.Open(Pattern(16384, 4096));
    for (auto _ : state) {
        state.PauseTiming();
        e.form->UndoManager().ClearAll();
        const auto run = [&](Step s, bool timed) {
            if (timed)
                state.ResumeTiming();
            switch (s) {
            case Step::TransferAll:
                e.Trigger(Command::CanvasGetAll);
                break;
            case Step::SelectAll:
                e.Trigger(Command::EditSelectAll);
                break;
            case Step::Flip:
                e.Button(6);
                break;
            case Step::Undo:
                e.Trigger(Command::EditUndo);
                break;
            case Step::Redo:
                e.Trigger(Command::EditRedo);
                break;
            }
            if (timed)
                state.PauseTiming();
        };
        for (int s = 0; s <= static_cast<int>(step); ++s)
            run(static_cast<Step>(s), s == static_cast<int>(step));
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
}

// 0: the paste itself; 1: a shift of the pasted picture; 2: a flip of it.
void BM_Paste8000(benchmark::State& state) {
    const int what = static_cast<int>(state.range(0));
    Editor e;
    e.Open(Pattern(256, 256));
    const IndexedBitmap picture = Pattern(8000, 8000);
    CopyPictureToClipboard(picture, e.form->DrawArea()->DocumentPalette());
    for (auto _ : state) {
        state.PauseTiming();
        e.form->UndoManager().ClearAll();
        if (what == 0)
            state.ResumeTiming();
        e.Trigger(Command::EditPaste);
        if (what != 0) {
            state.ResumeTiming();
            e.Button(what == 1 ? 2 : 6);
        }
        state.PauseTiming();
        e.Trigger(Command::EditSelectAll); // drops the pasted picture in place
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
}

} // namespace

BENCHMARK(BM_Canvas16384x4096)
    ->ArgName("step")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Paste8000)
    ->ArgName("what")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
