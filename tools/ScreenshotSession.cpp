// Plays a short editing session on the real editor window and saves a picture of the screen:
//   screenshot-session [--palette | --selection] OUT.png PICTURE...
// Run it under Xvfb (scripts/screenshot-drawing.sh). The first picture's cell at (64, 0) is
// taken into the drawing area, a few strokes are drawn there, and the canvas cursor is left on
// the canvas. With --palette, colours are masked in mask mode and the sliders show HSV. With
// --selection, lettering is placed over the cell instead of the strokes, and a part of the cell is
// lifted with the selection tool, moved and turned, and left floating in its frame.
#include "app/CommandHandlers.h"
#include "app/MainUnit.h"
#include "documents/ui/ChildWin.h"
#include "drawing/ui/TextRaster.h"
#include "drawing/ui/UDrawArea.h"
#include "palette/ui/UPaletteArea.h"
#include "toolpanel/ui/UIntegrator.h"
#include "widgets/MdiArea.h"
#include "widgets/MenuButton.h"
#include "widgets/OpaquePaintBox.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QToolButton>
#include <QtTest/QTest>

#include <cstdio>

using namespace gf;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool paletteShot = mode == QLatin1String("--palette");
    const bool selectionShot = mode == QLatin1String("--selection");
    if (paletteShot || selectionShot) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: screenshot-session [--palette] OUT.png PICTURE...\n");
        return 2;
    }
    TGlyphforgeMainForm form;
    form.setGeometry(0, 0, 1260, 860);
    form.show();
    QTest::qWait(500);
    TChildForm* first = nullptr;
    for (int i = 2; i < argc; ++i) {
        TChildForm* doc = form.LoadImageFile(nullptr, QString::fromLocal8Bit(argv[i]));
        if (!first)
            first = doc;
    }
    if (!first)
        return 1;
    form.MdiArea()->setActiveSubWindow(first->SubWindow());
    form.UpdateActions();
    TDrawAreaModel& area = form.DrawArea()->Model;
    form.Session().SetGrids(true, true);
    area.SetZoom(8);
    QTest::qWait(300);

    // Take the cell under (70, 10) of the canvas.
    QWidget* canvas = first->PaintBox();
    QTest::mouseMove(canvas, QPoint(70, 10));
    first->TrackPointer();
    canvas->repaint();
    QTest::qWait(100);
    QTest::mousePress(canvas, Qt::RightButton, {}, QPoint(70, 10));
    QTest::mouseRelease(canvas, Qt::RightButton, {}, QPoint(70, 10));
    QTest::qWait(200);

    // A few strokes with the thick pen and an outlined ellipse.
    QWidget* box = form.DrawArea()->PaintBox();
    const int s = area.PixelSize();
    auto at = [&](int x, int y) {
        return QPoint((x - area.HorzPos()) * s + s / 2, (y - area.VertPos()) * s + s / 2);
    };
    form.Session().SetDrawColor(251); // yellow in the default-like palettes
    if (selectionShot) {
        // Lettering over the cell with the transparent colour effect, then the head lifted,
        // moved and turned a quarter: it floats in its frame.
        form.Session().SetTransparentEffect(true);
        form.Session().SetDrawColor(15); // the lightest red
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(9);
        font.setBold(true);
        area.DrawText(RasterTextMask(font, {QStringLiteral("HERO")}));
        area.Session().MoveSelection(2, 21);
        area.CommitSelection();
        QTest::mouseClick(form.ToolPanel()->ToolButton(1), Qt::LeftButton);
        auto corner = [&](int x, int y) {
            return QPoint((x - area.HorzPos()) * s, (y - area.VertPos()) * s);
        };
        QTest::mouseMove(box, corner(7, 8));
        QTest::mousePress(box, Qt::LeftButton, {}, corner(7, 8));
        QTest::mouseMove(box, corner(25, 20));
        QTest::mouseRelease(box, Qt::LeftButton, {}, corner(25, 20));
        QTest::mousePress(box, Qt::LeftButton, {}, at(12, 12));
        QTest::mouseMove(box, at(16, 13));
        QTest::mouseRelease(box, Qt::LeftButton, {}, at(16, 13));
        form.UpdateActions();
        QTest::mouseClick(form.ToolPanel()->TransformButton(9), Qt::LeftButton);
    }
    if (!selectionShot) {
        area.SetTool(5);
        QTest::mousePress(box, Qt::LeftButton, {}, at(4, 4));
        for (int k = 5; k <= 14; ++k)
            QTest::mouseMove(box, at(k, 4 + (k - 4) / 2));
        QTest::mouseRelease(box, Qt::LeftButton, {}, at(14, 9));
        area.SetTool(9);
        QTest::mousePress(box, Qt::LeftButton, {}, at(18, 2));
        QTest::mouseMove(box, at(28, 12));
        QTest::mouseRelease(box, Qt::LeftButton, {}, at(28, 12));
    }

    if (paletteShot) {
        // A few masked colours in mask mode, the sliders in HSV, a drawing colour chosen.
        QWidget* grid = form.PaletteArea()->PaintBox();
        QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(5 * 17 + 8, 2 * 11 + 5));
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(9 * 17 + 8, 6 * 11 + 5));
        QTest::qWait(250);
        for (int i : {0, 1, 2, 3, 17, 18, 40, 41, 42, 120})
            form.Session().SetMaskFlag(static_cast<std::size_t>(i), 1);
        form.ToolPanel()->MaskButton()->setChecked(true);
        form.ToolPanel()->ColorModelButton()->click();
        form.UpdateColorControls();
    }

    // Leave the canvas cursor on another cell of the canvas.
    QTest::mouseMove(canvas, QPoint(140, 90));
    first->TrackPointer();
    QTest::qWait(400);
    form.UpdateActions();
    form.repaint();
    QTest::qWait(200);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    return shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
