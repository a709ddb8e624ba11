#pragma once
// The progress of a plug-in read in the status bar: a progress bar while the plug-in works, and
// Esc to stop it.
#include "formats/DvDIB.h"

#include <QObject>
#include <QPointer>

class QProgressBar;
class QStatusBar;

namespace gf {

class TPluginProgress : public QObject {
    Q_OBJECT
public:
    explicit TPluginProgress(QStatusBar* statusBar);
    ~TPluginProgress() override;

    // The handler to give a plug-in read. While it runs, pending events are handled so the bar
    // repaints; user input is held back except Esc, which makes the next report raise EAbort.
    TDvDIB::ProgressHandler Handler();
    QProgressBar* Bar() const { return bar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Report(TDvDIB::ProgressStage stage, int percent);
    QPointer<QStatusBar> statusBar_;
    QProgressBar* bar_;
    bool running_ = false;
    bool escape_ = false;
};

} // namespace gf
