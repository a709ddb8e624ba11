/*
 * Shows a progress bar in the status bar while a plug-in read runs, and lets Esc stop that read.
 * Handler gives the plug-in a callback that passes each stage to Report. Starting installs an
 * application-wide event filter and shows the bar. Running sets the bar's value, handles pending
 * events, and throws EAbort once the filter has seen Esc. Ending removes the filter and hides the
 * bar. running_ records whether the filter is installed, so the destructor can remove it if Ending
 * never came.
 */
#include "app/PluginProgress.h"

#include "plugins/SPIDvDIB.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QStatusBar>

namespace gf {

TPluginProgress::TPluginProgress(QStatusBar* statusBar)
    : QObject(statusBar), statusBar_(statusBar), bar_(new QProgressBar(statusBar)) {
    bar_->setObjectName(QStringLiteral("PluginProgressBar"));
    bar_->setRange(0, 100);
    bar_->setMaximumWidth(200);
    bar_->hide();
    statusBar->addPermanentWidget(bar_);
}

TPluginProgress::~TPluginProgress() {
    if (running_)
        qApp->removeEventFilter(this);
}

TDvDIB::ProgressHandler TPluginProgress::Handler() {
    // Through the QPointer, a callback that outlives this object ignores its reports instead of
    // reaching a deleted object.
    QPointer<TPluginProgress> self(this);
    return [self](TDvDIB::ProgressStage stage, int percent, const std::string&) {
        if (self)
            self->Report(stage, percent);
    };
}

void TPluginProgress::Report(TDvDIB::ProgressStage stage, int percent) {
    switch (stage) {
    case TDvDIB::ProgressStage::Starting:
        escape_ = false;
        // The running_ check keeps the filter from being installed twice when Starting comes again
        // without an Ending.
        if (!running_)
            qApp->installEventFilter(this);
        running_ = true;
        bar_->setValue(0);
        bar_->show();
        break;
    case TDvDIB::ProgressStage::Running:
        bar_->setValue(percent);
        // Handling events here lets the bar repaint and lets the filter see an Esc press. escape_
        // is cleared before the throw, so the next report does not abort again.
        QApplication::processEvents();
        if (escape_) {
            escape_ = false;
            throw EAbort();
        }
        break;
    case TDvDIB::ProgressStage::Ending:
        if (running_)
            qApp->removeEventFilter(this);
        running_ = false;
        bar_->setValue(100);
        bar_->hide();
        break;
    }
}

bool TPluginProgress::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            escape_ = true;
        // Every key press is swallowed, including Esc after it has been noted.
        return true;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
        // Nothing else may start while the plug-in is inside its read.
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace gf
