// The views of the cell view on the real windows: a change made through the session alone (no
// button, no menu) shows on the tool panel's buttons, the menu checks, the drawing area and the
// document windows; the buttons and menu items change the session and nothing else.
#include "app/EditorFixture.h"
#include "toolpanel/ui/UIntegrator.h"
#include "widgets/MenuButton.h"

#include <QAction>

using namespace gf;
using namespace gf::test;

namespace {

IndexedBitmap Canvas() {
    IndexedBitmap b(96, 64);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x / 4 + y / 4) % 32);
    return b;
}

class CellViewFollowTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        doc = OpenCanvas(Canvas(), "a.bmp");
        ASSERT_NE(doc, nullptr);
        form->UpdateActions(); // the commands that need a document are on
    }
    TEditorSession& Session() { return form->Session(); }
    TIntegrator& Panel() { return *form->ToolPanel(); }
    // The tools whose buttons are down, and the same for the tones (9: the tone shift).
    template <typename Button> static std::vector<int> Down(Button button, int count) {
        std::vector<int> down;
        for (int i = 1; i <= count; ++i)
            if (button(i)->isChecked())
                down.push_back(i);
        return down;
    }
    std::vector<int> ToolsDown() {
        return Down([this](int i) { return Panel().ToolButton(i); }, 12);
    }
    std::vector<int> TonesDown() {
        return Down([this](int i) { return Panel().ToneButton(i); }, 9);
    }
    std::vector<int> ZoomsChecked() {
        std::vector<int> levels;
        for (Command c : {Command::ViewZoom1, Command::ViewZoom2, Command::ViewZoom4,
                          Command::ViewZoom6, Command::ViewZoom8, Command::ViewZoom12})
            if (form->Action(c)->isChecked())
                levels.push_back(form->Action(c)->data().toInt());
        return levels;
    }
    TChildForm* doc = nullptr;
};

TEST_F(CellViewFollowTest, ButtonsAndMenuChecksFollowTheSession) {
    EXPECT_EQ(ToolsDown(), std::vector<int>{4});
    EXPECT_EQ(TonesDown(), std::vector<int>{1});
    EXPECT_EQ(ZoomsChecked(), std::vector<int>{8});

    Session().SetTool(9);
    Session().SetTone(3, true);
    EXPECT_EQ(ToolsDown(), std::vector<int>{9});
    EXPECT_EQ(TonesDown(), (std::vector<int>{3, 9}));

    Session().SetZoomSize(2);
    EXPECT_EQ(ZoomsChecked(), std::vector<int>{2});
    EXPECT_EQ(form->DrawArea()->Model.PixelSize(), 2);

    Session().SetGrids(true, false);
    EXPECT_TRUE(form->Action(Command::ViewMainGrid)->isChecked());
    EXPECT_FALSE(form->Action(Command::ViewSubGrid)->isChecked());
    Session().SetTransparentEffect(true);
    EXPECT_TRUE(form->Action(Command::PaletteTransparent)->isChecked());
    Session().SetGrids(false, true);
    Session().SetTransparentEffect(false);
    EXPECT_FALSE(form->Action(Command::ViewMainGrid)->isChecked());
    EXPECT_TRUE(form->Action(Command::ViewSubGrid)->isChecked());
    EXPECT_FALSE(form->Action(Command::PaletteTransparent)->isChecked());
}

TEST_F(CellViewFollowTest, ButtonsAndMenuItemsChangeTheSession) {
    QTest::mouseClick(Panel().ToolButton(6), Qt::LeftButton);
    EXPECT_EQ(Session().CellView().Tool, 6);
    QTest::mouseClick(Panel().ToneButton(5), Qt::LeftButton);
    QTest::mouseClick(Panel().ToneButton(9), Qt::LeftButton);
    EXPECT_EQ(Session().CellView().Tone, 5);
    EXPECT_TRUE(Session().CellView().ToneShift);
    // The chosen tone's button stays down when clicked again.
    QTest::mouseClick(Panel().ToneButton(5), Qt::LeftButton);
    EXPECT_EQ(TonesDown(), (std::vector<int>{5, 9}));

    form->Action(Command::ViewMainGrid)->trigger();
    form->Action(Command::PaletteTransparent)->trigger();
    form->Action(Command::ViewZoom4)->trigger();
    EXPECT_TRUE(Session().CellView().MainGrid);
    EXPECT_TRUE(Session().CellView().TransparentEffect);
    EXPECT_EQ(Session().CellView().ZoomSize, 4);

    // During a drag a tool cannot be chosen: the buttons keep showing the tool in use.
    MouseCapture::Set(form->DrawArea()->PaintBox());
    Panel().ToolButton(1)->click(); // the pointer belongs to the drag: a click from elsewhere
    MouseCapture::Release();
    EXPECT_EQ(Session().CellView().Tool, 6);
    EXPECT_EQ(ToolsDown(), std::vector<int>{6});
}

// A new canvas magnification refits every document window and lays the drawing area out again,
// whoever set it.
TEST_F(CellViewFollowTest, MagnificationReachesEveryDocumentWindow) {
    TChildForm* second = OpenCanvas(Canvas(), "b.bmp");
    ASSERT_NE(second, nullptr);
    const int drawPixel = form->DrawArea()->Model.PixelSize();
    Session().SetCharaZoom(2);
    for (TChildForm* d : {doc, second})
        EXPECT_EQ(d->PaintBox()->size(), QSize(192, 128));
    EXPECT_EQ(form->DrawArea()->Model.PixelSize(), 2 * drawPixel);
    EXPECT_EQ(form->DrawArea()->Model.PaintBoxRect().Width() % (2 * drawPixel), 0);
    Session().SetCharaZoom(1);
    for (TChildForm* d : {doc, second})
        EXPECT_EQ(d->PaintBox()->size(), QSize(96, 64));
}

// A failing command leaves the cell view, and so the buttons and checks, as they were.
TEST_F(CellViewFollowTest, FailedCommandBringsBackTheViewsShownState) {
    // A whole canvas in the drawing area, larger than it shows at zoom 12.
    doc->TransferAll();
    const TDrawAreaModel& area = form->DrawArea()->Model;
    const Rect box = area.PaintBoxRect();
    const int page = area.HorzPage();
    Session().SetTool(7);
    Session().BeginChange();
    Session().SetTool(2);
    Session().SetZoomSize(12);
    Session().SetTransparentEffect(true);
    EXPECT_EQ(ToolsDown(), std::vector<int>{2});
    EXPECT_NE(area.PaintBoxRect(), box); // the area lays itself out for any zoom
    EXPECT_LT(area.HorzPage(), page);
    Session().RollbackChange();
    EXPECT_EQ(ToolsDown(), std::vector<int>{7});
    EXPECT_EQ(ZoomsChecked(), std::vector<int>{8});
    EXPECT_FALSE(form->Action(Command::PaletteTransparent)->isChecked());
    EXPECT_EQ(area.PixelSize(), 8);
    EXPECT_EQ(area.PaintBoxRect(), box);
    EXPECT_EQ(area.HorzPage(), page);
}

} // namespace
