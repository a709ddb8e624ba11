/*
 * Builds the fixed-size version dialog: an icon and product label on top, a link to the help file,
 * and an OK button that accepts. The link is not opened by the label itself; its activation signal
 * passes the URL to QDesktopServices.
 */
#include "app/About.h"

#include "app/FormHelpers.h"
#include "app/MainUnit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace gf {

TFormAbout::TFormAbout(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("The version information of Glyphforge 1999"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    // The dialog's own window icon at 32×32 when it has one, else the style's desktop icon at that
    // size.
    icon->setPixmap(windowIcon().isNull()
                        ? QApplication::style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(32, 32)
                        : windowIcon().pixmap(32, 32));
    top->addWidget(icon);
    auto* text = new QLabel(QStringLiteral("Glyphforge 1999  Version 1.21"), this);
    text->setObjectName(QStringLiteral("ProductLabel"));
    top->addWidget(text, 1);
    layout->addLayout(top);
    // The maker's page: the manual that travels with the program.
    const QString page = QUrl::fromLocalFile(TGlyphforgeMainForm::HelpFile()).toString();
    auto* link =
        new QLabel(QStringLiteral("<a href=\"%1\">Glyphforge home page</a>").arg(page), this);
    link->setObjectName(QStringLiteral("LinkLabel"));
    link->setTextFormat(Qt::RichText);
    link->setCursor(Qt::PointingHandCursor);
    // Kept false so the label does not open the link itself; the linkActivated handler below opens
    // it instead.
    link->setOpenExternalLinks(false);
    connect(link, &QLabel::linkActivated, this,
            [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });
    layout->addWidget(link);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    UseFixedDialogFrame(*this);
    // Fixed at the layout's size hint, grown where needed to the minimum size, so the dialog
    // cannot be resized.
    setFixedSize(sizeHint().expandedTo(minimumSize()));
}

} // namespace gf
