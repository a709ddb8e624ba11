// A whole error diffusion reporting to the main window's status bar: the text every ten rows,
// a bar for pictures of more than a million pixels, both gone when the run ends.
#include "app/RemapProgress.h"
#include "app/EditorFixture.h"

#include <QProgressBar>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace gf::test {
namespace {

class RemapProgressTest : public EditorTest {};

// Records what the status bar showed at each report of a run.
class Watcher : public IRemapProgress {
public:
    Watcher(TRemapProgress& shown, QStatusBar* bar) : shown_(shown), bar_(bar) {}
    void Progress(int row, int rows) override {
        shown_.Progress(row, rows);
        texts.push_back(bar_->currentMessage());
        barShown.push_back(shown_.Bar() && shown_.Bar()->isVisible());
        barValues.push_back(shown_.Bar() ? shown_.Bar()->value() : -1);
    }
    void Finished() override { shown_.Finished(); }
    QStringList texts;
    std::vector<bool> barShown;
    std::vector<int> barValues;

private:
    TRemapProgress& shown_;
    QStatusBar* bar_;
};

TEST_F(RemapProgressTest, DiffusionRunsReportToTheStatusBar) {
    QStatusBar* bar = form->statusBar();
    PaletteEntries p{};
    for (int i = 0; i < 256; ++i)
        p[i] = {static_cast<std::uint8_t>(i), 0, 0, 0};

    IndexedBitmap small(7, 25);
    TRemapProgress fewShown(bar, 7 * 25);
    Watcher few(fewShown, bar);
    DiffuseRemap(small, p, p, false, false, &few);
    EXPECT_EQ(few.texts, (QStringList{QStringLiteral("誤差拡散処理中 0/25"),
                                      QStringLiteral("誤差拡散処理中 10/25"),
                                      QStringLiteral("誤差拡散処理中 20/25")}));
    EXPECT_EQ(few.barShown, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(bar->currentMessage().isEmpty()) << "cleared afterwards";

    IndexedBitmap big(1001, 1000);
    TRemapProgress manyShown(bar, 1001 * 1000);
    Watcher many(manyShown, bar);
    DiffuseRemap(big, p, p, false, false, &many);
    ASSERT_EQ(many.texts.size(), 100);
    EXPECT_EQ(many.texts[50], QStringLiteral("誤差拡散処理中 500/1000"));
    EXPECT_TRUE(many.barShown[0] && many.barShown[99]);
    EXPECT_EQ(many.barValues[50], 500);
    ASSERT_NE(manyShown.Bar(), nullptr);
    EXPECT_FALSE(manyShown.Bar()->isVisible());
    EXPECT_TRUE(bar->currentMessage().isEmpty());
}

} // namespace
} // namespace gf::test
