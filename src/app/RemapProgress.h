#pragma once
// The progress of an error diffusion run where the user sees it: the status bar's text
// ("誤差拡散処理中 row/rows" every ten rows) and, for big pictures, a progress bar beside it.
#include "palette/Remap.h"

#include <QPointer>

class QProgressBar;
class QStatusBar;

namespace gf {

class TRemapProgress : public IRemapProgress {
public:
    // Pictures of more than this many pixels also get the bar.
    static constexpr long long BarThreshold = 1'000'000;

    // pixels: the size of the largest picture the runs will go over.
    TRemapProgress(QStatusBar* statusBar, long long pixels);
    ~TRemapProgress() override;

    void Progress(int row, int rows) override;
    void Finished() override;

    QProgressBar* Bar() const { return bar_; }

private:
    QPointer<QStatusBar> statusBar_;
    QProgressBar* bar_ = nullptr; // owned by the status bar, gone with this
};

} // namespace gf
