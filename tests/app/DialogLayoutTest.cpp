// Every dialog of the program, opened on the real widgets: each input control and label is
// visible, has at least the size its font asks for, and lies wholly inside the dialog.
//
// Adding a dialog: append one row to Dialogs() below: its caption and how to open it. Built()
// takes a function that builds the dialog owned by the main window, filled as its command fills
// it; ByCommand() takes a function that runs the command, and the checks run on the modal dialog
// it opens (which is then cancelled):
//
//     {"Freedom rotation",
//      Built([](TGlyphforgeMainForm& main) { return std::make_unique<TFormRotate>(&main); })},
//     {"The size of the character",
//      ByCommand([](TGlyphforgeMainForm& main) { CharaSizeDialog(main.Commands()); })},
//
// The test runs under the offscreen platform, which has fonts but no window manager: look at the
// real window too (scripts/screenshot-dialogs.sh).
#include "EditorFixture.h"
#include "app/About.h"
#include "app/BackUpFolder.h"
#include "app/CanvasSize.h"
#include "app/CharaSize.h"
#include "app/CommandHandlers.h"
#include "app/FileNew.h"
#include "app/Rotate.h"
#include "app/Stretch.h"
#include "drawing/ui/InputText.h"
#include "palette/ui/EditPal.h"
#include "palette/ui/LoadPal.h"
#include "plugins/ui/PicDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace gf::test {
namespace {

using Check = std::function<void(QDialog&)>;

struct DialogCase {
    const char* Caption;
    std::function<void(TGlyphforgeMainForm&, const Check&)> Open;
};

// A dialog the test builds: shown, checked, closed.
template <typename Build> auto Built(Build build) {
    return [build](TGlyphforgeMainForm& main, const Check& check) {
        std::unique_ptr<QDialog> dialog = build(main);
        ASSERT_TRUE(dialog);
        dialog->show();
        QApplication::processEvents();
        check(*dialog);
        dialog->close();
    };
}

// A dialog a command opens modally: checked while it is up, then cancelled.
auto ByCommand(std::function<void(TGlyphforgeMainForm&)> run) {
    return [run](TGlyphforgeMainForm& main, const Check& check) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                seen = true;
                QApplication::processEvents();
                check(*dialog);
                dialog->reject();
            }
        });
        run(main);
        EXPECT_TRUE(seen) << "no modal dialog appeared";
    };
}

// The document the palette dialogs read: they only need its palette and picture.
const TCanvasDocument& PaletteDocument() {
    static const TCanvasDocument document;
    return document;
}

const std::vector<DialogCase>& Dialogs() {
    static const std::vector<DialogCase> table = {
        {"New Page", Built([](TGlyphforgeMainForm& main) {
             return std::make_unique<TFormFileNew>(&main, true);
         })},
        {"The size of the character",
         ByCommand([](TGlyphforgeMainForm& main) { CharaSizeDialog(main.Commands()); })},
        {"The size of the canvas", Built([](TGlyphforgeMainForm& main) {
             auto d = std::make_unique<TFormCanvasSize>(&main);
             d->CanvasWidth = 8192;
             d->CanvasHeight = 8192;
             return d;
         })},
        {"The setup of the backup folder",
         ByCommand([](TGlyphforgeMainForm& main) { SetBackUpFolderDialog(main.Commands()); })},
        {"The version information of Glyphforge 1999",
         ByCommand([](TGlyphforgeMainForm& main) { ShowAbout(main.Commands()); })},
        // Without an owner, so it keeps its natural size: over an owner it is shrunk to fit the
        // test's 800 x 600 screen (PicDialogTest checks that placing).
        {"Open", Built([](TGlyphforgeMainForm&) {
             return std::make_unique<TOpenPictureDialogEx>(nullptr);
         })},
        {"Animate Cartoon",
         ByCommand([](TGlyphforgeMainForm& main) { ViewAnimation(main.Commands()); })},
        {"Editing of the palette", Built([](TGlyphforgeMainForm& main) {
             return std::make_unique<TFormEditPalette>(&main, PaletteDocument());
         })},
        {"Reading of the palette", Built([](TGlyphforgeMainForm& main) {
             return std::make_unique<TFormLoadPalette>(&main, PaletteDocument());
         })},
        {"Freedom rotation",
         Built([](TGlyphforgeMainForm& main) { return std::make_unique<TFormRotate>(&main); })},
        {"Stretch", Built([](TGlyphforgeMainForm& main) {
             auto d = std::make_unique<TFormStretch>(&main);
             d->StretchWidth = 8192;
             d->StretchHeight = 8192;
             return d;
         })},
        {"Letter Input",
         ByCommand([](TGlyphforgeMainForm& main) { ToolDrawText(main.Commands()); })},
    };
    return table;
}

// The widgets a user reads or operates.
bool IsControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w);
}

// A line edit inside a spin box or combo box belongs to it and is checked with it.
bool IsPartOfControl(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p))
            return true;
    return false;
}

class DialogLayoutTest : public EditorTest {};

// The checks on one open dialog.
void CheckControls(QDialog& dialog, const char* caption) {
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(caption));
    // Wide enough for the caption as window managers draw it (bold), beside their buttons.
    QFont bold = dialog.font();
    bold.setBold(true);
    EXPECT_GT(dialog.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()))
        << "the caption would be cut";
    const QRect client = dialog.rect();
    int checked = 0;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        // Popups (a combo box's list) are windows of their own.
        if (!IsControl(w) || IsPartOfControl(w) || w->isHidden() || w->window() != &dialog)
            continue;
        SCOPED_TRACE((w->metaObject()->className() + QStringLiteral(" ") + w->objectName() +
                      QStringLiteral(" \"") + w->property("text").toString() +
                      w->property("title").toString() + QStringLiteral("\""))
                         .toStdString());
        ++checked;
        EXPECT_TRUE(w->isVisible());
        // A list or tree scrolls: its size hint follows what it happens to list (the files of
        // a folder), so only its minimum counts.
        const bool scrolls =
            qobject_cast<const QAbstractItemView*>(w) && !qobject_cast<const QHeaderView*>(w);
        const QSize hint = scrolls ? w->minimumSizeHint() : w->sizeHint();
        EXPECT_GE(w->width(), hint.width());
        EXPECT_GE(w->height(), hint.height());
        const QRect inDialog(w->mapTo(&dialog, QPoint(0, 0)), w->size());
        EXPECT_TRUE(client.contains(inDialog))
            << "at " << inDialog.x() << "," << inDialog.y() << " " << inDialog.width() << "x"
            << inDialog.height() << " in " << client.width() << "x" << client.height();
        // Inside every frame around it too: a group box never clips what it holds.
        for (QWidget* p = w->parentWidget(); p && p != &dialog; p = p->parentWidget()) {
            const QRect inParent(w->mapTo(p, QPoint(0, 0)), w->size());
            EXPECT_TRUE(p->rect().contains(inParent))
                << "clipped by " << p->metaObject()->className();
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(DialogLayoutTest, EveryControlIsVisibleWholeAndInsideItsDialog) {
    for (const DialogCase& c : Dialogs()) {
        SCOPED_TRACE(c.Caption);
        c.Open(*form, [&c](QDialog& dialog) { CheckControls(dialog, c.Caption); });
    }
}

// The described client sizes are the least a dialog gets.
TEST_F(DialogLayoutTest, SizeDialogsKeepTheirClientSizeAsMinimum) {
    struct Case {
        std::unique_ptr<QDialog> Dialog;
        QSize Client;
    };
    Case cases[] = {{std::make_unique<TFormFileNew>(form.get(), false), QSize(249, 201)},
                    {std::make_unique<TFormCharaSize>(form.get()), QSize(233, 289)},
                    {std::make_unique<TFormCanvasSize>(form.get()), QSize(249, 153)},
                    {std::make_unique<TFormRotate>(form.get()), QSize(201, 121)},
                    {std::make_unique<TFormStretch>(form.get()), QSize(265, 121)}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.Dialog->windowTitle().toStdString());
        c.Dialog->show();
        QApplication::processEvents();
        EXPECT_GE(c.Dialog->width(), c.Client.width());
        EXPECT_GE(c.Dialog->height(), c.Client.height());
        // A fixed border: the user cannot resize it.
        EXPECT_EQ(c.Dialog->minimumSize(), c.Dialog->maximumSize());
        c.Dialog->close();
    }
}

} // namespace
} // namespace gf::test
