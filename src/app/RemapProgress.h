#pragma once
// The progress of an error diffusion in the main window's status bar: the text
// "誤差拡散処理中 row/rows" every ten rows and, for a picture of more than a million pixels, a
// progress bar beside it. Both are painted at once, since the diffusion holds the event loop.
#include "palette/Remap.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QProgressBar;
class QStatusBar;

namespace gf {

class TRemapProgress : public QObject, public IRemapProgress {
    Q_OBJECT
public:
    // status sets the status bar's simple text ("" clears it).
    TRemapProgress(QStatusBar* statusBar, std::function<void(const QString&)> status);

    static constexpr long long BarPixels = 1000000;

    void Started(int width, int height) override;
    void Progress(int row, int rows) override;
    void Finished() override;
    QProgressBar* Bar() const { return bar_; }

private:
    QPointer<QStatusBar> statusBar_;
    std::function<void(const QString&)> status_;
    QProgressBar* bar_;
};

} // namespace gf
