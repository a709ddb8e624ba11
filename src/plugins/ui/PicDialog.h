#pragma once
// The file dialogs of the program: dialogs centred over their owner, and the picture open dialog
// with a preview of the selected picture and a filter of every readable format, the plug-ins'
// included.
#include <QFileDialog>
#include <QImage>

#include <functional>

class QLabel;
class QFrame;
class QTimer;

namespace gf {

class TSPIs;

// A non-native file dialog that centres itself over its owner when it is shown.
class TCenterOpenDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TCenterOpenDialog(QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;
    // At least the size the layout asks for.
    void FitToContents();
    void Centre();
};

// The same as a save dialog; an existing file is confirmed before it is replaced.
class TCenterSaveDialog : public TCenterOpenDialog {
    Q_OBJECT
public:
    explicit TCenterSaveDialog(QWidget* owner);
};

// Where the dialog's frame goes: centred over the owner's frame, no larger than the screen's
// available area and kept inside it (the title bar first, when it cannot all fit).
QRect CenteredDialogFrame(const QRect& owner, const QSize& frame, const QRect& available);

// The box that paints the preview picture: "(なし)" when there is none, the picture centred at its
// size when it fits, otherwise scaled into the box from its top-left corner keeping its shape.
class TPreviewPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewPaintBox(QWidget* parent);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    // Where the picture is drawn in a box of the given size.
    static QRect PictureRect(const QSize& picture, const QSize& box);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

// The open dialog for pictures: several files can be chosen, and the picture under the cursor is
// shown beside the file list 50 ms after the selection changes.
class TOpenPictureDialogEx : public TCenterOpenDialog {
    Q_OBJECT
public:
    // Reads a picture for the preview; a null image when the file cannot be read.
    using PictureLoader = std::function<QImage(const QString& path)>;

    // The filter lists BMP, PNG and every format the plug-in host registered.
    explicit TOpenPictureDialogEx(QWidget* owner, const TSPIs* host = nullptr);

    PictureLoader Loader; // by default the program's own open path with the plug-ins
    QLabel* PictureLabel() const { return pictureLabel_; }
    TPreviewPaintBox* PaintBox() const { return paintBox_; }
    QTimer* PreviewTimer() const { return previewTimer_; }
    // The filter list ("All pictures (...)", then one entry per format, then "All files (*)").
    static QStringList PictureFilters(const TSPIs* host);

signals:
    // The chosen file type changed.
    void TypeChange(int filterIndex);

public slots:
    void UpdatePreview();

protected:
    void done(int result) override;

private:
    QString current_;
    QTimer* previewTimer_;
    QWidget* picturePanel_;
    QLabel* pictureLabel_;
    QFrame* paintPanel_;
    TPreviewPaintBox* paintBox_;
    int lastFilterIndex_ = -1;
};

// Reads a picture the way the program opens files (its own readers, then the running plug-in
// host), as an indexed image; a null image on any failure.
QImage LoadPreviewPicture(const QString& path);

} // namespace gf
