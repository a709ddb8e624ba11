// The editor's entry: one instance per user and display, a screen good enough for 256-colour work,
// then the main window with every command-line argument opened as a document.
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "app/SingleInstance.h"
#include "app/WindowCommands.h"
#include "platform/FileNames.h"
#include "platform/Registry.h"
#include "widgets/Glyphs.h"
#include "widgets/ImageList.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    gf::SetApplicationIdentity();
    QGuiApplication::setDesktopFileName(QStringLiteral(GF_APP_ID));
    {
        // The program's icon, drawn large by whole multiples.
        gf::TImageList glyphs;
        glyphs.Load(gf::ProgramIconPicture());
        QApplication::setWindowIcon(gf::MakeIcon(glyphs, glyphs, 0));
    }

    // Arguments from argv as the bytes they are: QApplication::arguments() would turn file names
    // that are not UTF-8 into replacement characters.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << gf::FileNameFromBytes(argv[i]);
    const QStringList files = gf::FilesFromArguments(arguments);
    gf::TSingleInstance instance;
    if (instance.SignalRunningInstance(files))
        return 0; // the running editor on this display comes forward and opens the files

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
    form.AcceptHandOver(instance);
    form.SetStartupFiles(files);
    form.show();
    // Said once, over the main window: the editor still runs with what it could read.
    gf::RunWhenExposed(form,
                       [&form] { gf::WarnIfSettingsCannotBeSaved(&form, gf::RegistryFileName()); });
    return QApplication::exec();
}
