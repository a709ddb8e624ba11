/*
 * Reports error diffusion progress in the status bar. The text appears for every run, but the bar
 * exists only when the picture is above BarThreshold; otherwise bar_ stays null. Because the
 * destructor calls Finished, the message is cleared however the run ends, including by an
 * exception.
 */
#include "app/RemapProgress.h"

#include <QProgressBar>
#include <QStatusBar>

namespace gf {

TRemapProgress::TRemapProgress(QStatusBar* statusBar, long long pixels) : statusBar_(statusBar) {
    if (!statusBar || pixels <= BarThreshold)
        return;
    bar_ = new QProgressBar(statusBar);
    bar_->setObjectName(QStringLiteral("RemapProgressBar"));
    bar_->setMaximumWidth(200);
    bar_->hide();
    statusBar->addPermanentWidget(bar_);
}

TRemapProgress::~TRemapProgress() {
    Finished();
    delete bar_;
}

void TRemapProgress::Progress(int row, int rows) {
    if (!statusBar_)
        return;
    statusBar_->showMessage(QString::fromStdString(DiffusionStatusText(row, rows)));
    if (bar_) {
        // The range is set on every call because successive runs through this object may have
        // different row counts.
        bar_->setRange(0, rows);
        bar_->setValue(row);
        bar_->show();
    }
    // The run holds the event loop: paint now, without letting other input in.
    statusBar_->repaint();
}

void TRemapProgress::Finished() {
    if (!statusBar_)
        return;
    statusBar_->clearMessage();
    if (bar_)
        bar_->hide();
}

} // namespace gf
