#pragma once
// TFormLoadPalette: the palette loader dialog ("Reading of the palette"). It shows a palette
// file's colours beside the document's, lets the user choose which entries to take and where to
// put them ("Reading Position") and how the picture follows the new colours, and remembers the
// choices under "Load Palette". The dialog changes nothing outside itself and its settings:
// whoever opened it installs ResultPalette() with Mode(), ExcludeSystemColors() and KeepIndexZero()
// after OK. OK is enabled only while a file that was read is shown: a refused file leaves the
// previous one in place (or none), so it is neither installed nor remembered.
#include "palette/LoadPalModel.h"
#include "palette/Remap.h"

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabBar;

namespace gf {

class ImageImporter;
class TCanvasDocument;
class TDashBox;
class TDialEdit;
class TOpaquePaintBox;
class TSPIs;

class TFormLoadPalette : public QDialog {
    Q_OBJECT
public:
    // document is the active document; it must outlive the dialog and is only read.
    TFormLoadPalette(QWidget* owner, const TCanvasDocument& document);

    // Asks for the palette file to read, starting at current; "" when cancelled. The centred
    // open dialog unless a test puts its own answer here.
    std::function<QString(QWidget* owner, const QString& current)> ChooseFile;
    // The import plug-ins that read the palettes of pictures in other formats.
    std::vector<ImageImporter*> Importers;

    // The palette file shown ("" while none was read), and its colours (black where the file
    // has none).
    const QString& FileName() const { return fileName_; }
    const std::array<PaletteEntry, 256>& FilePalette() const { return filePalette_; }
    bool HasFile() const { return !fileName_.isEmpty(); }
    // Reads path into the file palette. A file that cannot be read is reported and changes
    // nothing: the file shown before stays, with its colours.
    void SetFileName(const QString& path);
    // What the dialog says about the file beside the preview (colours left out), or "".
    QString Note() const;

    // The choices: remap mode 0, 1, 2 (as "LoadType" stores it) and the two flags.
    TRemapMode Mode() const;
    bool ExcludeSystemColors() const;
    bool KeepIndexZero() const;
    TReadingPosition ReadingPosition() const;
    // Filled by OK: the document's palette with the chosen entries of the file over it.
    const std::array<PaletteEntry, 256>& ResultPalette() const { return resultPalette_; }

    // The settings under "Load Palette", read when shown and written by OK.
    void ReadSettings();
    void WriteSettings() const;
    // Dial edits only for "Design"; the check boxes only with a remap.
    void UpdateControlStates();

    TDashBox* DashBox1() const { return dashBox_; }
    QTabBar* TabControl2() const { return tabs_; }
    TOpaquePaintBox* PaintBox() const { return preview_; }
    QRadioButton* RadioButton(int number) const { return radios_.at(number - 1); }
    TDialEdit* DialEdit(int number) const { return dials_.at(number - 1); }
    QCheckBox* CheckBox1() const { return excludeSystemBox_; }
    QCheckBox* CheckBox2() const { return keepZeroBox_; }
    QPushButton* ButtonOk() const { return ok_; }
    QPushButton* ButtonCancel() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The builders the constructor calls in turn.
    QGroupBox* BuildFileGroup();
    QFrame* BuildPreview();
    QGroupBox* BuildPositionGroup();
    QGroupBox* BuildMethodGroup();
    void BuildButtons();
    void LayOut(QGroupBox* file, QFrame* preview, QGroupBox* position, QGroupBox* method);
    QRadioButton* MakeRadio(int number, const QString& caption, QWidget* parent);

    void DashBox1Click();
    void ButtonOkClick();
    void PaintPreview(QPainter& painter);
    // Reads path; on failure tells the user when report is set, and returns false.
    bool ReadFile(const QString& path, bool report);

    const TCanvasDocument& document_;
    QString fileName_;
    std::array<PaletteEntry, 256> filePalette_{};
    std::array<PaletteEntry, 256> resultPalette_{};
    bool shownOnce_ = false;

    TDashBox* dashBox_ = nullptr;
    QLabel* note_ = nullptr;
    QTabBar* tabs_ = nullptr;
    TOpaquePaintBox* preview_ = nullptr;
    std::array<QRadioButton*, 5> radios_{};
    std::array<TDialEdit*, 3> dials_{};
    QCheckBox* excludeSystemBox_ = nullptr;
    QCheckBox* keepZeroBox_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The open dialog's filters: every palette format the loader reads, the 768-byte file first,
// pictures with the extensions of the import plug-ins known to host.
QStringList PaletteOpenFilters(const TSPIs* host);

} // namespace gf
