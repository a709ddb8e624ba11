#pragma once
// TFormEditPalette: the palette editor dialog ("Editing of the palette"). It edits a copy of the
// active document's palette (TEditPalModel) in a 260 x 260 box of 16 x 16 swatches with a
// blinking caret between them; the buttons and keys cut, copy, paste and delete ranges of
// entries through the clipboard, reset the copy, keep only the colours the picture uses, or cut
// every colour to 15 bits. The dialog changes nothing outside itself: whoever opened it installs
// EditPalette() after OK.
#include "palette/EditPalModel.h"

#include <QDialog>

#include <array>

class QAction;
class QFrame;
class QMimeData;
class QPushButton;
class QTimer;

namespace gf {

class TCanvasDocument;
class TOpaquePaintBox;

// The clipboard's name for the palette block.
inline constexpr char PaletteMimeType[] = "application/x-glyphforge-palette";
// The block under its own name, and its colours as "#rrggbb" lines of text for other programs.
QMimeData* PaletteMimeData(const TPaletteClipBlock& block);
// The colours of the palette block on the clipboard, or else of a text list of "#rrggbb" colours
// on it; none when there is neither.
std::vector<RGBColor> ClipboardPalette();

class TFormEditPalette : public QDialog {
    Q_OBJECT
public:
    // document is the active document; it must outlive the dialog and is only read.
    TFormEditPalette(QWidget* owner, const TCanvasDocument& document);
    ~TFormEditPalette() override;

    TEditPalModel Model;
    const std::array<PaletteEntry, 256>& EditPalette() const { return Model.EditPalette; }

    TOpaquePaintBox* PaintBox() const { return paintBox_; }
    QPushButton* ButtonOk() const { return ok_; }
    QPushButton* ButtonCancel() const { return cancel_; }
    // Button1..Button7: Cut, Copy, Paste, Delete, Reset, unused colours, 15 bits.
    QPushButton* Button(int number) const { return buttons_.at(number - 1); }
    QAction* ActionCut() const { return cut_; }
    QAction* ActionCopy() const { return copy_; }
    QAction* ActionPaste() const { return paste_; }
    QAction* ActionDelete() const { return delete_; }
    QAction* ActionReset() const { return reset_; }
    QTimer* Timer1() const { return timer_; }

    // The enabling of the actions, from the model's state and the clipboard.
    void UpdateActions();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // The builders the constructor calls in turn.
    QFrame* BuildSwatchBox();
    void BuildOkCancel();
    void BuildCaretKeys();
    void BuildEditActions();
    void BuildEditButtons();
    void LayOut(QFrame* box);
    void ConnectModel();
    void WatchClipboard();
    void StartCaretBlink();
    QPushButton* MakeButton(const char* name, const QString& caption);

    void Paint(QPainter& painter, const QRect& clip);
    void BlinkCaret();
    QAction* AddAction(const char* name, const QString& caption, const QKeySequence& key,
                       QWidget* owner, Qt::ShortcutContext context);

    TOpaquePaintBox* paintBox_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::array<QPushButton*, 7> buttons_{};
    QAction* cut_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* reset_ = nullptr;
    QTimer* timer_ = nullptr;
    bool dragging_ = false;
    bool clipboardHasPalette_ = false;
};

} // namespace gf
