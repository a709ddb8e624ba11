// The editor's entry: one instance per user, a screen good enough for 256-colour work, then the
// main window with every command-line argument opened as a document.
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "app/SingleInstance.h"
#include "platform/FileNames.h"
#include "widgets/Glyphs.h"
#include "widgets/ImageList.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glyphforge"));
    QApplication::setApplicationDisplayName(gf::ApplicationTitle());
    QApplication::setOrganizationName(QStringLiteral("Vantrel"));
    {
        // The program's icon: the character glyph of the toolbar, drawn large.
        gf::TImageList glyphs;
        glyphs.Load(gf::ToolbarGlyphStrip());
        const QImage glyph = glyphs.Image(8);
        QIcon icon;
        for (int size : {16, 32, 48, 64})
            icon.addPixmap(QPixmap::fromImage(glyph.scaled(size, size)));
        QApplication::setWindowIcon(icon);
    }

    gf::TSingleInstance instance;
    if (instance.SignalRunningInstance())
        return 0; // the running editor comes forward; this start opens nothing

    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QSize size = screen->size();
        if (size.width() < 800 || size.height() < 600) {
            gf::ShowMessageBox(nullptr, QStringLiteral("Set your screen to 800 x 600 mode"),
                               QMessageBox::NoIcon, QMessageBox::Ok);
            return 0;
        }
        if (screen->depth() < 8) {
            gf::ShowMessageBox(nullptr, QStringLiteral("256 colour mode is need"),
                               QMessageBox::NoIcon, QMessageBox::Ok);
            return 0;
        }
    }
    instance.Listen();

    gf::TGlyphforgeMainForm form;
    QObject::connect(&instance, &gf::TSingleInstance::RaiseRequested, &form,
                     [&form] { form.BringToFront(); });
    // Names from argv as the bytes they are (QApplication::arguments() would lose those that
    // are not UTF-8).
    QStringList files;
    for (int i = 1; i < argc; ++i)
        files.append(gf::FileNameFromBytes(argv[i]));
    form.SetStartupFiles(files);
    form.show();
    return QApplication::exec();
}
