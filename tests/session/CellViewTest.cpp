// The cell view held by the session: every setter publishes one TCellViewChanged exactly when
// something changed, the canvas cursor size follows from the view, a change taken back brings
// the view back, and the undo manager's part of the environment reads and writes the view.
#include "session/EditorSession.h"
#include "session/UndoEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gf {
namespace {

class CellViewTest : public ::testing::Test {
protected:
    TEditorSession session;
    std::vector<TCellViewChanged> views;
    std::vector<TCanvasCursorSize> cursors;
    std::vector<std::string> order; // "view" and "cursor", as heard
    int subscription = session.Subscribe([this](const TSessionEvent& e) {
        if (const auto* v = std::get_if<TCellViewChanged>(&e)) {
            views.push_back(*v);
            order.push_back("view");
        } else if (const auto* c = std::get_if<TCursorSizeChanged>(&e)) {
            cursors.push_back(c->Size);
            order.push_back("cursor");
        }
    });
    void Forget() {
        views.clear();
        cursors.clear();
        order.clear();
    }
};

TEST_F(CellViewTest, EachSetterPublishesOnceAndOnlyOnAChange) {
    struct Case {
        const char* Name;
        std::function<void(TEditorSession&)> Set;
        std::function<bool(const TCellView&)> Holds;
    };
    const Case cases[] = {
        {"chara size", [](TEditorSession& s) { s.SetCharaSize(48, 24); },
         [](const TCellView& v) { return v.CharaWidth == 48 && v.CharaHeight == 24; }},
        {"chara zoom", [](TEditorSession& s) { s.SetCharaZoom(2); },
         [](const TCellView& v) { return v.CharaZoom == 2; }},
        {"zoom level", [](TEditorSession& s) { s.SetZoomSize(12); },
         [](const TCellView& v) { return v.ZoomSize == 12; }},
        {"grids", [](TEditorSession& s) { s.SetGrids(true, false); },
         [](const TCellView& v) { return v.MainGrid && !v.SubGrid; }},
        {"tool", [](TEditorSession& s) { s.SetTool(9); },
         [](const TCellView& v) { return v.Tool == 9; }},
        {"tone", [](TEditorSession& s) { s.SetTone(3, true); },
         [](const TCellView& v) { return v.Tone == 3 && v.ToneShift; }},
        {"transparent", [](TEditorSession& s) { s.SetTransparentEffect(true); },
         [](const TCellView& v) { return v.TransparentEffect; }},
        {"source", [](TEditorSession& s) { s.SetCellSource(7); },
         [](const TCellView& v) { return v.SourceDocumentID == 7; }},
        {"modified", [](TEditorSession& s) { s.SetCellModified(true); },
         [](const TCellView& v) { return v.Modified; }},
        {"extent",
         [](TEditorSession& s) {
             s.SetCellExtent({40, 30, 8, 0});
         },
         [](const TCellView& v) {
             return v.Extent == TCanvasCursorSize{40, 30, 8, 0};
         }},
        {"canvas drag", [](TEditorSession& s) { s.SetCanvasDrag(5); },
         [](const TCellView& v) { return v.DragDocumentID == 5; }},
        {"whole view",
         [](TEditorSession& s) {
             TCellView v = s.CellView();
             v.GridWidth = 8;
             v.UseHalfCursor = true;
             s.SetCellView(v);
         },
         [](const TCellView& v) { return v.GridWidth == 8 && v.UseHalfCursor; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCellView before = session.CellView();
        ASSERT_FALSE(c.Holds(before));
        Forget();
        c.Set(session);
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0].Previous, before);
        EXPECT_EQ(views[0].Now, session.CellView());
        EXPECT_TRUE(c.Holds(session.CellView()));
        // The same again changes nothing and says nothing.
        Forget();
        c.Set(session);
        EXPECT_TRUE(views.empty());
        EXPECT_TRUE(cursors.empty());
    }
}

TEST_F(CellViewTest, SizesAndMagnificationsAreKeptInRange) {
    session.SetCharaSize(-3, 5000);
    EXPECT_EQ(session.CellView().CharaWidth, 4);
    EXPECT_EQ(session.CellView().CharaHeight, 192);
    TCellView v = session.CellView();
    v.CharaZoom = 0;
    v.ZoomSize = -5;
    v.GridWidth = 0;
    v.GridHeight = -1;
    session.SetCellView(v);
    EXPECT_EQ(session.CellView().CharaZoom, 1);
    EXPECT_EQ(session.CellView().ZoomSize, 1);
    EXPECT_EQ(session.CellView().GridWidth, 1);
    EXPECT_EQ(session.CellView().GridHeight, 1);
    // A value that comes out as the present one after clamping is no change.
    Forget();
    session.SetCharaSize(2, 999);
    EXPECT_TRUE(views.empty());
}

// What a click on a canvas writes: one character, or the extent the cell took. The
// magnifications never change it.
TEST_F(CellViewTest, CursorSizeFollowsTheCharacterSizeAndTheCellsExtent) {
    EXPECT_EQ(session.CursorSize(), (TCanvasCursorSize{32, 32, 0, 0}));
    session.SetCharaSize(48, 24);
    ASSERT_EQ(cursors.size(), 1u);
    EXPECT_EQ(cursors[0], (TCanvasCursorSize{48, 24, 0, 0}));
    // The view's event comes first, so a window that follows the cursor finds the new geometry.
    EXPECT_EQ(order, (std::vector<std::string>{"view", "cursor"}));

    Forget();
    session.SetCharaZoom(2);
    session.SetZoomSize(2);
    session.SetTool(1);
    EXPECT_EQ(views.size(), 3u);
    EXPECT_TRUE(cursors.empty());
    EXPECT_EQ(session.CursorSize(), (TCanvasCursorSize{48, 24, 0, 0}));

    // A taken range: its size and offsets.
    session.SetCellExtent({100, 80, 52, 56});
    EXPECT_EQ(session.CursorSize(), (TCanvasCursorSize{100, 80, 52, 56}));
    ASSERT_EQ(cursors.size(), 1u);
    // An extent the size of one character still says so; only the offsets changing is a
    // change too.
    session.SetCellExtent({48, 24, 0, 0});
    session.SetCellExtent({48, 24, 0, 8});
    ASSERT_EQ(cursors.size(), 3u);
    EXPECT_EQ(cursors[2], (TCanvasCursorSize{48, 24, 0, 8}));
    // The same character size keeps the extent; a new one makes the cell one character again.
    Forget();
    session.SetCharaSize(48, 24);
    EXPECT_TRUE(cursors.empty());
    session.SetCharaSize(16, 16);
    EXPECT_FALSE(session.CellView().Extent);
    ASSERT_EQ(cursors.size(), 1u);
    EXPECT_EQ(cursors[0], (TCanvasCursorSize{16, 16, 0, 0}));
    // Back to one character through the extent: the character size again.
    session.SetCellExtent({64, 64, 0, 0});
    session.ResetCellExtent();
    EXPECT_EQ(cursors.back(), (TCanvasCursorSize{16, 16, 0, 0}));
}

TEST_F(CellViewTest, RollbackRestoresTheCellViewAndPublishesIt) {
    session.SetCharaSize(24, 24);
    session.SetCellExtent({64, 32, 8, 0});
    const TCellView before = session.CellView();
    Forget();

    session.BeginChange();
    session.SetTool(1);
    session.SetCharaSize(64, 64); // drops the extent: the cursor changes too
    session.SetCharaZoom(2);
    session.SetTransparentEffect(true);
    session.SetCellModified(true);
    ASSERT_NE(session.CellView(), before);
    Forget();
    session.RollbackChange();
    EXPECT_EQ(session.CellView(), before);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].Now, before);
    ASSERT_EQ(cursors.size(), 1u);
    EXPECT_EQ(cursors[0], (TCanvasCursorSize{64, 32, 8, 0}));

    // A change that ends keeps the view; a nested pair counts only as the outer one.
    session.BeginChange();
    session.BeginChange();
    session.SetTool(7);
    session.EndChange();
    session.EndChange();
    EXPECT_EQ(session.CellView().Tool, 7);
    session.BeginChange();
    session.BeginChange();
    session.SetTool(2);
    session.EndChange();
    session.RollbackChange();
    EXPECT_EQ(session.CellView().Tool, 7);
}

TEST_F(CellViewTest, ClosingTheSourceDocumentForgetsItButNotTheChanges) {
    const int a = session.OpenDocument().DocumentID;
    const int b = session.OpenDocument().DocumentID;
    session.SetCellSource(a);
    session.SetCellModified(true);
    session.CloseDocument(b);
    EXPECT_EQ(session.CellView().SourceDocumentID, a);
    Forget();
    session.CloseDocument(a);
    EXPECT_EQ(session.CellView().SourceDocumentID, 0);
    EXPECT_TRUE(session.CellView().Modified);
    EXPECT_EQ(views.size(), 1u);
}

// The drawing area shows a dragged range only while the drag is on the active document's
// canvas; closing that document ends the drag, and a change taken back leaves it going on.
TEST_F(CellViewTest, CanvasDragCountsOnTheActiveDocumentUntilItEnds) {
    const int a = session.OpenDocument().DocumentID;
    const int b = session.OpenDocument().DocumentID;
    session.SetActiveDocument(a);
    EXPECT_FALSE(session.CanvasDragActive());
    session.SetCanvasDrag(a);
    EXPECT_TRUE(session.CanvasDragActive());
    session.SetActiveDocument(b);
    EXPECT_FALSE(session.CanvasDragActive());
    session.SetActiveDocument(a);

    session.BeginChange();
    session.SetTool(1);
    session.RollbackChange();
    EXPECT_EQ(session.CellView().DragDocumentID, a);
    EXPECT_TRUE(session.CanvasDragActive());
    // Nor does a drag started inside a failed change end with it.
    session.SetCanvasDrag(0);
    session.BeginChange();
    session.SetCanvasDrag(a);
    session.RollbackChange();
    EXPECT_TRUE(session.CanvasDragActive());

    Forget();
    session.CloseDocument(b);
    EXPECT_EQ(session.CellView().DragDocumentID, a);
    session.CloseDocument(a);
    EXPECT_EQ(session.CellView().DragDocumentID, 0);
    EXPECT_FALSE(session.CanvasDragActive());
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].Previous.DragDocumentID, a);
}

// The composed cell skips the background colour exactly while the transparent effect is on.
TEST_F(CellViewTest, ComposedCellFollowsTheTransparentEffect) {
    session.SetColors({5, 9, true});
    IndexedBitmap floating(2, 1);
    floating.Row(0)[0] = 9; // the background colour
    floating.Row(0)[1] = 3;
    session.CellImage() = IndexedBitmap(4, 1);
    session.PlaceSelection({1, 0}, floating);
    IndexedBitmap out;
    session.ComposeCell(out);
    EXPECT_EQ(out.Row(0)[1], 9);
    EXPECT_EQ(out.Row(0)[2], 3);
    EXPECT_EQ(session.CellTransparentIndex(), -1);
    session.SetTransparentEffect(true);
    EXPECT_EQ(session.CellTransparentIndex(), 9);
    session.ComposeCell(out);
    EXPECT_EQ(out.Row(0)[1], 0); // the cell's own pixel shows through
    EXPECT_EQ(out.Row(0)[2], 3);
}

TEST_F(CellViewTest, UndoEnvironmentWorksOnTheView) {
    struct Environment : TSessionUndoEnvironment {
        using TSessionUndoEnvironment::TSessionUndoEnvironment;
        Point ScrollPos() const override { return {}; }
        void RestoreAreaImage(IndexedBitmap, Point) override {}
    } env(session);
    session.SetCellExtent({64, 48, 32, 16});
    env.SetCharaSizeNumbers(16, 8);
    EXPECT_EQ(env.CharaWidth(), 16);
    EXPECT_EQ(env.CharaHeight(), 8);
    // The numbers only: the restored image sets the extent afterwards.
    EXPECT_EQ(session.CursorSize(), (TCanvasCursorSize{64, 48, 32, 16}));
    env.SetCharaZoom(2);
    EXPECT_EQ(env.CharaZoom(), 2);
    env.SetCharaZoom(5); // a damaged record: the plain magnification
    EXPECT_EQ(env.CharaZoom(), 1);
    const int id = session.OpenDocument().DocumentID;
    session.SetActiveDocument(id);
    EXPECT_EQ(env.ActiveDocument(), session.UndoDocument(id));
    EXPECT_EQ(env.FindDocument(id + 100), nullptr);
}

} // namespace
} // namespace gf
