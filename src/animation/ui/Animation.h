#pragma once
// TFormAnimation ("Animate Cartoon"): the sheet of cells above, clicked into a frame list on the
// right, played in the zoomable view below with each frame's own wait; the frames go out as
// numbered BMP files ("Save Turn"), one animated GIF ("Save GIF") or a packed sprite sheet with
// its JSON atlas ("Save Sheet…"). The frame list, the
// rendering, the settings rules and the writers are the model files beside this one; the window
// turns events into their calls and paints what they give.
#include "animation/FrameList.h"
#include "animation/FrameRender.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;

namespace gf {

class TDialEdit;
class TOpaquePaintBox;
class TScrollFrame;

// What the window shows: the drawing area's image cut into cells, the active document's colours
// (null while no document is active: nothing is painted then) and its file name.
struct TAnimationSource {
    TFrameSheet Sheet;
    std::function<const std::array<RGBQuad, 256>*()> Colors;
    QString DocumentFileName;
};

class TFormAnimation : public QDialog {
    Q_OBJECT
public:
    TFormAnimation(QWidget* owner, TAnimationSource source);

    // The file name for "Save GIF" ("" when cancelled); start is the proposed path. Tests put
    // their own answer in its place.
    std::function<QString(QWidget* owner, const QString& start)> GetGifFileName;
    // The PNG file name for "Save Sheet…", its atlas going beside it; the same rules.
    std::function<QString(QWidget* owner, const QString& start)> GetSheetFileName;

    const TFrameList& Frames() const { return frames_; }
    int PlaybackZoom() const { return playbackZoom_; }
    int SheetZoom() const { return sheetZoom_; }
    Point PlaybackScroll() const { return playbackScroll_; }
    int CurrentFrame() const { return currentFrame_; }
    Point HoverCell() const { return hoverCell_; }

    TScrollFrame* ScrollFrame1() const { return sheetFrame_; }
    TScrollFrame* ScrollFrame2() const { return playbackFrame_; }
    TOpaquePaintBox* PaintBox1() const { return sheetBox_; }
    TOpaquePaintBox* PaintBox2() const { return playbackBox_; }
    QListWidget* ListBox1() const { return frameListBox_; }
    TDialEdit* DialEdit1() const { return waitEdit_; }
    QPushButton* ButtonDeleteAll() const { return buttonDeleteAll_; }
    QPushButton* ButtonSave() const { return buttonSave_; }
    QPushButton* ButtonSaveGif() const { return buttonSaveGif_; }
    // Index 0 is the saved GIF's transparent colour, frames disposed to the background.
    QCheckBox* CheckTransparentGif() const { return checkTransparentGif_; }
    QPushButton* ButtonSaveSheet() const { return buttonSaveSheet_; }
    QPushButton* ButtonClose() const { return buttonClose_; }
    QAction* MenuDelete() const { return menuDelete_; }
    QTimer* Timer2() const { return playTimer_; }

    // Enabling of the delete and save commands; runs whenever the frame list or its selection
    // changed.
    void UpdateCommands();
    // "Save Turn", "Save GIF" and "Save Sheet…".
    void ButtonSaveClick();
    void ButtonSaveGifClick();
    void ButtonSaveSheetClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's parts, built in turn by BuildWindow.
    void BuildWindow();
    void BuildSheetView();
    void BuildPlaybackView();
    void BuildFrameList();
    QGroupBox* BuildWaitBox();
    void BuildButtons();
    void LayOut(QGroupBox* wait);
    void BuildTimers();
    void LoadAnimationSettings();
    void SaveAnimationSettings();
    void LayoutViews();
    void ScrollSheet();
    // The sheet view's size and scroll ranges at its present scale.
    void LayoutSheet();
    // Ctrl+wheel over the sheet: the next or previous zoom level, the pointer's pixel kept.
    void ZoomSheet(int steps, QPoint clientPoint);
    // Screen pixels per sheet pixel: the canvas magnification times the view's own zoom.
    int SheetScale() const { return source_.Sheet.CharaZoom * sheetZoom_; }
    // The list box shows the frame list: items, selection and current item.
    void ShowFrames();
    // Every frame lies in the sheet; else the first that does not is named and made current.
    bool FramesFitSheet();
    void ListSelectionChanged();
    void WaitChanged(int value);
    void DeleteSelected();
    void SetHoverCell(Point cell);
    QRect CellRect(Point cell) const;
    void PaintSheet(QPainter& painter, const QRect& clip);
    void SheetMouseDown(QMouseEvent* event);
    void PaintPlayback(QPainter& painter);
    void PlaybackMouseDown(QMouseEvent* event);
    void NextFrame();

    TAnimationSource source_;
    TFrameList frames_;
    IndexedBitmap sheetBitmap_;
    IndexedBitmap frameBitmap_;
    Point hoverCell_{-1, -1};
    int currentFrame_ = 0;
    int playbackZoom_ = 1;
    int sheetZoom_ = 1;
    Point playbackScroll_;
    bool updatingDial_ = false;
    bool showingFrames_ = false;
    QString gifFolder_;

    TScrollFrame* sheetFrame_ = nullptr;
    TOpaquePaintBox* background_ = nullptr;
    TOpaquePaintBox* sheetBox_ = nullptr;
    TScrollFrame* playbackFrame_ = nullptr;
    TOpaquePaintBox* playbackBox_ = nullptr;
    QListWidget* frameListBox_ = nullptr;
    TDialEdit* waitEdit_ = nullptr;
    QPushButton* buttonDeleteAll_ = nullptr;
    QPushButton* buttonSave_ = nullptr;
    QPushButton* buttonSaveGif_ = nullptr;
    QCheckBox* checkTransparentGif_ = nullptr;
    QPushButton* buttonSaveSheet_ = nullptr;
    QPushButton* buttonClose_ = nullptr;
    QMenu* frameMenu_ = nullptr;
    QAction* menuDelete_ = nullptr;
    QTimer* hoverTimer_ = nullptr;
    QTimer* playTimer_ = nullptr;
};

} // namespace gf
