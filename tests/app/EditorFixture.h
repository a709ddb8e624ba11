#pragma once
// The real main window for a test: message boxes answered without showing them, canvases
// written to a private folder and opened as documents, everything closed again afterwards.
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "bitmap/PixelOps.h"
#include "documents/ui/ChildWin.h"
#include "drawing/ui/UDrawArea.h"
#include "formats/DvDIB.h"
#include "palette/ui/UPaletteArea.h"
#include "platform/KeyState.h"
#include "platform/MouseCapture.h"
#include "platform/Registry.h"
#include "support/TestSupport.h"
#include "widgets/MdiArea.h"
#include "widgets/OpaquePaintBox.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace gf::test {

// One pixel of a document written the way the editor writes pixels: stamped through the session
// (an undoable step that marks the document modified).
inline void PokePixel(TEditorSession& session, int documentID, int x, int y, int value) {
    IndexedBitmap pixel(1, 1);
    pixel.Row(0)[0] = static_cast<std::uint8_t>(value);
    session.StampCell(documentID, Rect{x, y, x + 1, y + 1}, pixel, false, NoTransparentIndex);
}

// Runs `act` on the modal dialog that the next call opens.
template <typename Dialog> void OnNextModal(std::function<void(Dialog&)> act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

class EditorTest : public testing::Test {
protected:
    void SetUp() override {
        // Every test starts from the default settings, whatever an earlier one saved.
        TRegistry settings;
        settings.DeleteKey(QString());
        settings.Flush();
        SetMessageBoxHook([](const QString&, QMessageBox::Icon, QMessageBox::StandardButtons) {
            return QMessageBox::No;
        });
        form = std::make_unique<TGlyphforgeMainForm>();
        form->resize(1100, 800);
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
    }
    void TearDown() override {
        MouseCapture::Release();
        KeyState::SetSpaceHeld(false);
        for (TChildForm* d : form->Documents())
            form->Session().SetModified(d->DocumentID(), false);
        form->close();
        form.reset();
        SetMessageBoxHook({});
    }
    // Writes the bitmap as an 8-bit BMP and opens it as the active document.
    TChildForm* OpenCanvas(const IndexedBitmap& bitmap, const std::string& name) {
        TDvDIB dib;
        dib.Assign(bitmap);
        dib.SaveToFile(dir.File(name));
        TChildForm* doc = form->LoadImageFile(nullptr, QString::fromStdString(dir.File(name)));
        form->MdiArea()->setActiveSubWindow(doc->SubWindow());
        QApplication::processEvents();
        return doc;
    }
    TDrawAreaModel& Area() { return form->DrawArea()->Model; }
    // From now on every message box is recorded in messages instead of shown, and answered.
    void RecordMessages(QMessageBox::StandardButton answer) {
        SetMessageBoxHook(
            [this, answer](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
                messages.append(text);
                return answer;
            });
    }
    // Takes the canvas cell under p into the drawing area with a right click; the tool buttons
    // come on with the document.
    void TakeCell(TChildForm* doc, QPoint p = QPoint(5, 5)) {
        QTest::mouseMove(doc->PaintBox(), p);
        QApplication::processEvents();
        QTest::mouseClick(doc->PaintBox(), Qt::RightButton, {}, p);
        QApplication::processEvents();
        form->UpdateActions();
    }

    // After a press on the palette grid: waits until the drag delay is over and moves count.
    void WaitPastPaletteDragDelay() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->PaletteArea()->Model.DelayPending; },
                                    WaitLimitMs))
            << "the palette's drag delay never ended";
    }
    // How long a condition may take on a busy machine before a wait gives up.
    static constexpr int WaitLimitMs = 20000;

    std::unique_ptr<TGlyphforgeMainForm> form;
    TempDir dir;
    QStringList messages;
};

} // namespace gf::test
