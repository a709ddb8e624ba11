// The file commands of the main window: New, Open, Revert, Save, Save As, the backup copy made
// before each save, and the dialogs they open.
#include "app/BackUpFolder.h"
#include "app/FileNew.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "app/RecentFiles.h"
#include "bitmap/PixelOps.h"
#include "formats/Exceptions.h"
#include "formats/ImageIO.h"
#include "formats/PictureLimits.h"
#include "palette/PaletteFormats.h"
#include "platform/FileNames.h"
#include "platform/OtherEncodingNames.h"
#include "platform/Registry.h"
#include "plugins/SPIDvDIB.h"
#include "plugins/ui/PicDialog.h"
#include "widgets/MdiArea.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QScopeGuard>

#include <algorithm>
#include <filesystem>

namespace gf {

namespace {

// The file name without its folder, as messages show it (bytes that are not UTF-8 appear as
// replacement characters, a very long name is shortened).
QString BaseName(const QString& path) {
    return MessageFileName(QFileInfo(path).fileName());
}

std::string ShownName(const QString& path) {
    return BaseName(path).toStdString();
}

const QStringList& SaveFilters() {
    static const QStringList filters = {QStringLiteral("256 colors bitmap (*.bmp)"),
                                        QStringLiteral("16 colors bitmap (*.bmp)"),
                                        QStringLiteral("Portable Network Graphics (*.png)"),
                                        QStringLiteral("PNG, fewest bits (*.png)")};
    return filters;
}

QString WithExtension(const QString& path, const QString& ext) {
    QFileInfo info(path);
    const QString dir = info.path() == QLatin1String(".") && !path.contains(QLatin1Char('/'))
                            ? QString()
                            : info.path() + QLatin1Char('/');
    return dir + info.completeBaseName() + ext;
}

// Copies the file as it is on disk into the backup folder, replacing an older copy. Only a plain
// file is copied (a FIFO would never end). Any failure (no file yet, folder missing) is silent:
// the save goes on.
void MakeBackupCopy(const QString& folder, const QString& path) {
    namespace fs = std::filesystem;
    if (folder.isEmpty())
        return;
    std::error_code ec;
    const fs::path source(FileNameBytes(path));
    if (!fs::is_regular_file(source, ec))
        return;
    const fs::path target = fs::path(FileNameBytes(folder)) / source.filename();
    if (fs::equivalent(source, target, ec))
        return;
    fs::path temp = target;
    temp += ".part";
    fs::remove(temp, ec);
    if (fs::copy_file(source, temp, ec))
        fs::rename(temp, target, ec);
    else
        fs::remove(temp, ec);
}

} // namespace

QStringList TFileDialogs::GetOpenFileNames(QWidget* owner, const QString& startFile) {
    TOpenPictureDialogEx dialog(owner);
    if (!startFile.isEmpty())
        dialog.selectFile(startFile);
    const auto* other = new TOtherEncodingNames(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return other->SelectedFiles();
}

QString TFileDialogs::GetSaveFileName(QWidget* owner, const QString& proposed, int& filterIndex) {
    QFileDialog dialog(owner, QStringLiteral("Save As"));
    // Qt's own dialog: it takes the list of names in another encoding.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(SaveFilters());
    dialog.selectNameFilter(SaveFilters().value(filterIndex - 1));
    dialog.setDefaultSuffix(filterIndex >= 3 ? QStringLiteral("png") : QStringLiteral("bmp"));
    if (proposed.endsWith(QLatin1Char('/')))
        dialog.setDirectory(proposed); // a folder to start in, no name
    else if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    // The extension follows the filter the user picks.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        const bool png = f == SaveFilters()[2] || f == SaveFilters()[3];
        dialog.setDefaultSuffix(png ? QStringLiteral("png") : QStringLiteral("bmp"));
    });
    const auto* other = new TOtherEncodingNames(dialog);
    if (dialog.exec() != QDialog::Accepted || other->SelectedFiles().isEmpty())
        return {};
    filterIndex = static_cast<int>(SaveFilters().indexOf(dialog.selectedNameFilter())) + 1;
    if (filterIndex < 1)
        filterIndex = 1;
    QString name = other->SelectedFiles().first();
    const QString wanted = filterIndex >= 3 ? QStringLiteral(".png") : QStringLiteral(".bmp");
    const QString ext = QString::fromStdString(LowerExtension(name.toStdString()));
    if (ext != QLatin1String(".bmp") && ext != QLatin1String(".png"))
        name = WithExtension(name, wanted);
    return name;
}

QString TFileDialogs::GetPaletteSaveFileName(QWidget* owner, const QString& proposed) {
    QStringList filters;
    for (const std::string& f : PaletteFileFilters())
        filters << QString::fromStdString(f);
    // The extension a filter stands for: its first pattern's, "*.act" -> "act".
    auto suffix = [](const QString& filter) {
        const qsizetype star = filter.indexOf(QLatin1String("(*."));
        return filter.mid(star + 3).section(QLatin1Char(')'), 0, 0).section(QLatin1Char(' '), 0, 0);
    };
    QFileDialog dialog(owner, QStringLiteral("Save Palette"));
    // Qt's own dialog: it takes the list of names in another encoding.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    // No default suffix: the chosen filter's is added below, whichever way it was chosen.
    if (proposed.endsWith(QLatin1Char('/'))) {
        dialog.setDirectory(proposed); // a folder to start in, no name
    } else if (!proposed.isEmpty()) {
        dialog.selectFile(proposed);
        for (const QString& f : filters)
            if (proposed.endsWith(QLatin1Char('.') + suffix(f), Qt::CaseInsensitive))
                dialog.selectNameFilter(f);
    }
    const auto* other = new TOtherEncodingNames(dialog);
    if (dialog.exec() != QDialog::Accepted || other->SelectedFiles().isEmpty())
        return {};
    // The file is written in the format its extension names: a name that names none gets the
    // chosen filter's added.
    QString name = other->SelectedFiles().first();
    const QString chosen = suffix(dialog.selectedNameFilter());
    const bool known = std::any_of(filters.begin(), filters.end(), [&](const QString& f) {
        return name.endsWith(QLatin1Char('.') + suffix(f), Qt::CaseInsensitive);
    });
    if (!known && !chosen.isEmpty())
        name += QLatin1Char('.') + chosen;
    return name;
}

TChildForm* TGlyphforgeMainForm::LoadImageFile(TChildForm* target, const QString& path) {
    // A plug-in's progress runs the event loop: files handed over meanwhile wait for this one.
    ++opening_;
    const auto opened = qScopeGuard([this] { --opening_; });
    repaint();
    OverrideCursor busy;
    LoadedImage image;
    try {
        image = ReadImageFile(FileNameBytes(path), Importers());
    } catch (const EAbort&) {
        return nullptr; // stopped with Esc: nothing to report
    } catch (const ENotRegularFile&) {
        ReportOpenFailure(QString::fromStdString(ENotRegularFile::Text(ShownName(path))));
        fileHistory_->RemoveFile(path);
        return nullptr;
    } catch (const EFOpenError&) {
        ReportOpenFailure(QStringLiteral("File '%1' opening failed").arg(BaseName(path)));
        fileHistory_->RemoveFile(path);
        return nullptr;
    } catch (const ETruncatedFile&) {
        ReportOpenFailure(QString::fromStdString(ETruncatedFile::Text(ShownName(path))));
        fileHistory_->RemoveFile(path);
        return nullptr;
    } catch (const ENotEnoughMemory& e) {
        ReportOpenFailure(
            QString::fromStdString(ENotEnoughMemory::Text(ShownName(path), e.Width, e.Height)));
        fileHistory_->RemoveFile(path);
        return nullptr;
    } catch (const std::exception& e) {
        QString text = QStringLiteral("File '%1' is not effective...").arg(BaseName(path));
        // A refusal that says why (a picture beyond the pixel limit, a plug-in's own reason)
        // keeps its reason on a line of its own.
        const std::string why = e.what();
        if (dynamic_cast<const EPictureTooLarge*>(&e) ||
            (why.rfind("認識できない画像形式です: ", 0) == 0 &&
             why.find(".spi: ") != std::string::npos))
            text += QLatin1Char('\n') + QString::fromStdString(why);
        ReportOpenFailure(text);
        fileHistory_->RemoveFile(path);
        return nullptr;
    }
    if (image.Bitmap.BitCount() != 8) {
        ReportOpenFailure(QStringLiteral("Form image cant be read"));
        fileHistory_->RemoveFile(path);
        return nullptr;
    }
    if (QMdiSubWindow* active = mdiArea_->activeSubWindow(); active && active->isMaximized())
        active->showNormal();
    const bool created = target == nullptr;
    int id = created ? 0 : target->DocumentID();
    try {
        if (created)
            id = session_.OpenDocument().DocumentID; // its window appears
        session_.LoadImage(id, image.Bitmap, FileNameBytes(path), image.Is16Colors);
        session_.SetTransparentIndex(id, image.TransparentIndex);
    } catch (const std::exception& e) {
        if (created)
            session_.CloseDocument(id); // and its window goes
        ReportOpenFailure(QString::fromUtf8(e.what()));
        return nullptr;
    }
    TChildForm* form = DocumentWindow(id);
    // A picture read again lays its window out afresh, like a new one.
    if (form)
        form->FitWindow();
    fileHistory_->AddFile(path);
    lastOpenFile_ = path;
    qCInfo(EventLog).noquote() << "opened:" << DisplayFileName(path);
    return form;
}

bool TGlyphforgeMainForm::SaveImageFile(TChildForm& form, const QString& path) {
    OverrideCursor busy;
    MakeBackupCopy(BackUpFolder, path);
    const TCanvasDocument& doc = form.Doc;
    const int id = doc.DocumentID;
    const std::string file = FileNameBytes(path);
    const SaveFormat format = SaveFormatFor(file, doc.Is16Colors, doc.PngFewestBits);
    // A 16-colour save of a document that uses higher indices reduces a copy; only a
    // successful write brings the reduction into the document, as an undoable change.
    IndexedBitmap written = doc.Image;
    try {
        if (WriteImageFile(written, file, format, doc.TransparentIndex))
            session_.RecordUndo(id, nullptr, Rect{0, 0, doc.Image.Width(), doc.Image.Height()});
    } catch (const ENotRegularFile&) {
        ShowError(this, QString::fromStdString(ENotRegularFile::Text(ShownName(path))));
        return false;
    } catch (const EWriteFailed& e) {
        ShowError(this, QString::fromStdString(EWriteFailed::Text(ShownName(path), e.Errno)));
        return false;
    } catch (const EFCreateError&) {
        ShowError(this, QStringLiteral("Writing  '%1' Failed").arg(BaseName(path)));
        return false;
    } catch (const std::exception& e) {
        ShowError(this, QString::fromUtf8(e.what()));
        return false;
    }
    if (format == SaveFormat::Png || format == SaveFormat::PngFewestBits)
        session_.SetSaveFormat(id, false, doc.PngFewestBits);
    session_.SetFileName(id, file);
    session_.SetModified(id, false);
    // The document holds what the file holds: its picture and the palette as written.
    session_.ReplaceImage(id, std::move(written));
    fileHistory_->AddFile(path);
    lastOpenFile_ = path;
    return true;
}

void TGlyphforgeMainForm::FileNew() {
    TFormFileNew dialog(this, !Documents().isEmpty());
    CenterOnOwner(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TChildForm* source = ActiveDocument();
    const int sourceID = source ? source->DocumentID() : 0;
    const int id = session_.OpenDocument().DocumentID; // its window appears
    session_.NewImage(id, dialog.ImageWidth, dialog.ImageHeight, dialog.Use16Colors, sourceID,
                      dialog.CopyPalette);
}

void TGlyphforgeMainForm::FileOpen() {
    repaint();
    const QStringList files = FileDialogs->GetOpenFileNames(this, lastOpenFile_);
    repaint();
    OpenFiles(files);
}

void TGlyphforgeMainForm::FileRevert() {
    TChildForm* form = ActiveDocument();
    if (!form || form->FileName().isEmpty())
        return;
    if (ShowMessageBox(this, QStringLiteral("変更をすべて破棄します。よろしいですか？"),
                       QMessageBox::Warning,
                       QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    repaint();
    const TCanvasDocument& doc = form->Doc;
    session_.RecordUndo(doc.DocumentID, nullptr, Rect{0, 0, doc.Image.Width(), doc.Image.Height()});
    LoadImageFile(form, form->FileName());
}

void TGlyphforgeMainForm::FileSave() {
    repaint();
    if (TChildForm* form = ActiveDocument())
        SaveDocument(*form);
}

bool TGlyphforgeMainForm::FileSaveAs(TChildForm& form) {
    repaint();
    const QString name = form.FileName();
    const QString ext = QFileInfo(name).suffix().toLower();
    int filter;
    QString proposed = name;
    if (form.Doc.Is16Colors) {
        filter = 2;
        if (!name.isEmpty())
            proposed = WithExtension(name, QStringLiteral(".bmp"));
    } else if (ext == QLatin1String("png")) {
        filter = form.Doc.PngFewestBits ? 4 : 3;
    } else {
        filter = 1;
        if (!name.isEmpty())
            proposed = WithExtension(name, QStringLiteral(".bmp"));
    }
    // A never-saved image starts in the folder last used by Open or Save.
    if (proposed.isEmpty() && !lastOpenFile_.isEmpty())
        proposed = AppendPathDelimiter(QFileInfo(lastOpenFile_).absolutePath());
    const QString chosen = FileDialogs->GetSaveFileName(this, proposed, filter);
    if (chosen.isEmpty())
        return false;
    repaint();
    session_.SetSaveFormat(form.DocumentID(), filter == 2, filter == 4);
    return SaveImageFile(form, chosen);
}

void TGlyphforgeMainForm::SetBackUpFolderDialog() {
    repaint();
    TFormSetBackUpFolder dialog(this);
    dialog.FolderName = BackUpFolder;
    CenterOnOwner(dialog);
    if (dialog.exec() == QDialog::Accepted) {
        BackUpFolder = dialog.FolderName;
        TRegIniFile().WriteString(QString(), QStringLiteral("BackUpFolder"), BackUpFolder);
    }
    repaint();
}

void TGlyphforgeMainForm::FileSaveAsActive() {
    if (TChildForm* form = ActiveDocument())
        FileSaveAs(*form);
}

void TGlyphforgeMainForm::FileCloseActive() {
    if (QMdiSubWindow* window = mdiArea_->activeSubWindow())
        window->close();
}

} // namespace gf
