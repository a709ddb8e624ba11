// Document windows follow the session on the real main window: a window appears when a document
// opens and goes when it closes, its caption shows the unsaved flag the session publishes, and
// a click on the canvas stamps the cell through the session.
#include "app/CommandHandlers.h"
#include "app/EditorFixture.h"

#include <QMdiSubWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <vector>

using namespace gf;
using namespace gf::test;

namespace {

IndexedBitmap Canvas(int width, int height) {
    IndexedBitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x + y) % 7);
    return b;
}

class DocumentWindowsTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        subscription = form->Session().Subscribe([this](const TSessionEvent& e) {
            if (const auto* m = std::get_if<TModifiedChanged>(&e))
                modified.push_back(m->Modified);
            if (const auto* p = std::get_if<TPixelsChanged>(&e))
                pixels.push_back(p->Area);
        });
    }
    void TearDown() override {
        form->Session().Unsubscribe(subscription);
        EditorTest::TearDown();
    }
    bool HasDocument(int id) const {
        const std::vector<int> ids = form->Session().DocumentIDs();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    int subscription = 0;
    std::vector<bool> modified;
    std::vector<Rect> pixels;
};

// Whoever opens or closes a document, the window follows.
TEST_F(DocumentWindowsTest, AWindowAppearsWhenADocumentOpensAndGoesWhenItCloses) {
    TEditorSession& session = form->Session();
    const int id = session.OpenDocument().DocumentID;
    ASSERT_EQ(form->Documents().size(), 1);
    TChildForm* doc = form->Documents().first();
    EXPECT_EQ(doc->DocumentID(), id);
    EXPECT_EQ(&doc->Doc, session.Document(id));
    EXPECT_TRUE(doc->SubWindow()->isVisible());

    session.NewImage(id, 20, 10, false, 0, false);
    const int zoom = session.CellView().CharaZoom;
    EXPECT_EQ(doc->PaintBox()->size(), QSize(20, 10) * zoom) << "the window fits the new picture";
    EXPECT_TRUE(doc->windowTitle().endsWith(QStringLiteral(" (20x10)")));

    // Closed by the session, even with unsaved changes: no question, the window goes.
    session.SetModified(id, true);
    RecordMessages(QMessageBox::Cancel);
    session.CloseDocument(id);
    QTRY_VERIFY_WITH_TIMEOUT(form->Documents().isEmpty(), WaitLimitMs);
    EXPECT_TRUE(messages.isEmpty());
}

// A window the user closes asks first; only when it may close does the session forget the
// document.
TEST_F(DocumentWindowsTest, ClosingTheWindowAsksThenClosesTheDocument) {
    TChildForm* doc = OpenCanvas(Canvas(16, 16), "a.bmp");
    const int id = doc->DocumentID();
    form->Session().SetModified(id, true);
    RecordMessages(QMessageBox::Cancel);
    EXPECT_FALSE(doc->SubWindow()->close());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(HasDocument(id));
    EXPECT_EQ(form->Documents().size(), 1);

    RecordMessages(QMessageBox::No); // close without saving
    EXPECT_TRUE(doc->SubWindow()->close());
    EXPECT_FALSE(HasDocument(id));
    QTRY_VERIFY_WITH_TIMEOUT(form->Documents().isEmpty(), WaitLimitMs);
}

// The sub-window's caption carries the unsaved mark the session publishes; the stamp publishes
// exactly the rectangle it wrote, and saving takes the mark away again.
TEST_F(DocumentWindowsTest, StampMarksTheCaptionAndSaveClearsIt) {
    TChildForm* doc = OpenCanvas(Canvas(64, 48), "s.bmp");
    QMdiSubWindow* window = doc->SubWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("s.bmp (64x48)"));
    TakeCell(doc, QPoint(5, 5));
    QTest::mouseMove(doc->PaintBox(), QPoint(5, 5));
    QApplication::processEvents();
    doc->PaintBox()->repaint(); // the cursor is shown: the next click writes
    modified.clear();
    pixels.clear();
    const Rect cursor = doc->CursorRect();
    const TCanvasCursorSize size = form->Session().CursorSize();
    QTest::mouseClick(doc->PaintBox(), Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(modified, std::vector<bool>{true});
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels[0], (Rect{cursor.Left, cursor.Top, cursor.Left + size.CursorWidth,
                               cursor.Top + size.CursorHeight}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("s.bmp (64x48)*"));
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("s.bmp (64x48)")) << "the form keeps its name";
    EXPECT_TRUE(form->Session().Undo().CanUndo());

    FileSave(form->Commands());
    EXPECT_EQ(modified, (std::vector<bool>{true, false}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("s.bmp (64x48)"));
}

} // namespace
