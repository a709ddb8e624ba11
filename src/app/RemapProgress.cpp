#include "app/RemapProgress.h"

#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>

namespace gf {

TRemapProgress::TRemapProgress(QStatusBar* statusBar, std::function<void(const QString&)> status)
    : QObject(statusBar), statusBar_(statusBar), status_(std::move(status)),
      bar_(new QProgressBar(statusBar)) {
    bar_->setObjectName(QStringLiteral("RemapProgressBar"));
    bar_->setMaximumWidth(200);
    bar_->setTextVisible(false);
    bar_->hide();
    statusBar->addPermanentWidget(bar_);
}

void TRemapProgress::Started(int width, int height) {
    bar_->setVisible(static_cast<long long>(width) * height > BarPixels);
    bar_->setRange(0, std::max(height, 1));
    bar_->setValue(0);
}

void TRemapProgress::Progress(int row, int rows) {
    status_(QString::fromStdString(DiffusionStatusText(row, rows)));
    if (bar_->isVisible())
        bar_->setValue(row);
    if (statusBar_)
        statusBar_->repaint();
}

void TRemapProgress::Finished() {
    status_(QString());
    bar_->hide();
    if (statusBar_)
        statusBar_->repaint();
}

} // namespace gf
