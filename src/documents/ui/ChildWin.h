#pragma once
// TChildForm: the document window. It shows one of the session's canvas documents at the canvas
// magnification inside a scroll frame with a hatched surround, sizes itself around the image and
// asks before its changes are lost. The main window makes one when the session opens a document
// and closes it when the session closes the document; the window changes its document only
// through the session.
#include "documents/CanvasCursor.h"
#include "documents/CanvasDocument.h"
#include "platform/FileNames.h"
#include "session/EditorSession.h"

#include <QWidget>

#include <memory>

class QMdiSubWindow;
class QTimer;

namespace gf {

class TScrollFrame;
class TOpaquePaintBox;
class TChildForm;

// What a document window needs from the rest of the program.
class TDocumentHost {
public:
    virtual ~TDocumentHost() = default;
    // The session that owns the documents, the colours and the cell view (the canvas
    // magnification, the cell geometry and the canvas cursor size).
    virtual TEditorSession& Session() = 0;
    // Save (or Save As for a document without a file); true when the document was saved.
    virtual bool SaveDocument(TChildForm& form) = 0;
    // The window became the active document.
    virtual void DocumentActivated(TChildForm& form) = 0;
    // The active document window, if any.
    virtual TChildForm* ActiveDocumentForm() const = 0;

    // The cell loop with the drawing area: it records its present image as an undo step
    // (before a take).
    virtual void AreaPushUndo() = 0;
    // The drawing area takes rect of the form's canvas (live preview unless whole).
    virtual void AreaLoadFromCanvas(TChildForm& form, const Rect& rect, bool whole, int dx,
                                    int dy) = 0;
    // Writes the drawing area back into rect of the canvas (an undoable step).
    virtual void AreaPutToCanvas(TChildForm& form, const Rect& rect, bool protect) = 0;
    virtual void ShowStatusText(const QString& text) = 0;
};

class TChildForm : public QWidget {
    Q_OBJECT
    // Keeps the document readable until the window is gone, even after the session closed it.
    std::shared_ptr<const TCanvasDocument> held_;

public:
    // The window of the session's open document documentID; it lives in a sub-window of the
    // main window's document area.
    TChildForm(TDocumentHost& host, int documentID, QWidget* parent = nullptr);
    ~TChildForm() override;

    // The document shown, read only: it changes through the session.
    const TCanvasDocument& Doc;

    // The sub-window that carries this form (set by whoever adds it to the document area).
    void SetSubWindow(QMdiSubWindow* window);
    QMdiSubWindow* SubWindow() const { return subWindow_; }

    void FitWindow();
    QString FileName() const { return FileNameFromBytes(Doc.FileName); }
    QString DisplayName() const { return QString::fromStdString(Doc.DisplayName); }

    // Repaints the window and its picture.
    void InvalidateImage();

    TScrollFrame* ScrollFrame() const { return scrollFrame_; }
    TOpaquePaintBox* PaintBox() const { return paintBox_; }
    TOpaquePaintBox* Background() const { return background_; }
    QWidget* DummyPaintBox() const { return dummyPaintBox_; }

    int DocumentID() const { return Doc.DocumentID; }

    // The canvas cursor and the cell transfer.
    Rect CursorRect() const { return cursorRect_; }
    bool CursorShown() const { return cursorShown_; }
    // A take or a pan is in progress on this canvas (the session holds it for the drawing area).
    bool DragActive() const;
    bool Panning() const { return panning_; }
    bool SkipClick() const { return skipClick_; }
    void TrackPointer();
    void ShowCanvasCursor();
    void HideCanvasCursor();
    void FinishDrag();
    void TransferAll();

    // The close query: true when the window may close.
    bool CloseQuery();
    // Closes without asking again (the close query already agreed, or the session closed the
    // document).
    void CloseAgreed();
    // The window agreed to close and is going.
    bool Closing() const { return closing_; }

    // The document area made this window the active document, or another one.
    void FormActivate();
    void FormDeactivate();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ScrollFrameResize();
    void ScrollFrameChange();
    void WheelZoom(int steps, QPoint clientPoint);
    void PaintBoxPaint(QPainter& painter, const QRect& clip);
    void UpdateCaption();
    Rect CellRectAtPointerNow() const;
    void PaintBoxMouseDown(QMouseEvent* event);
    void PaintBoxMouseMove(QMouseEvent* event);
    void StartPan();
    void DragMove();
    void PointerTick();
    void DrawCursorFrame(QPainter& painter);
    // The canvas magnification and the cell geometry, as the session's cell view has them.
    int CharaZoom() const;
    TCellGeometry CellGeometry() const;

    TDocumentHost& host_;
    int subscription_ = 0;
    QMdiSubWindow* subWindow_ = nullptr;
    TScrollFrame* scrollFrame_;
    QWidget* dummyPaintBox_;
    TOpaquePaintBox* background_;
    TOpaquePaintBox* paintBox_;
    QTimer* pointerTick_; // follows the pointer and the space bar, scrolls during a drag
    QTimer* dragPause_;   // after a pause in a drag the pointer's position counts again
    IndexedBitmap displayBuffer_;
    Rect cursorRect_;
    Rect anchorRect_;
    bool cursorShown_ = false;
    bool panning_ = false;
    QPoint panOrigin_;
    QPoint lastPointer_; // paint-box pixels, from the last mouse event
    QPoint lastGlobal_;  // the same in screen pixels
    bool skipClick_ = false;
    bool spaceSeen_ = false;
    bool closeAgreed_ = false;
    bool closing_ = false;
};

} // namespace gf
