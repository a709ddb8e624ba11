/*
 * Checks that TEditorSession tells its subscribers of each real change exactly once, in order, and
 * says nothing when a call changes nothing or names no document or no palette entry. The fixture
 * subscribes a handler as it is built, and the handler turns every event into a short line through
 * Describe. Each test therefore compares the list `heard` against the lines it expects. The cases
 * cover opening, activating and closing documents, palette and pixel writes, the colour choice,
 * writes made through the session's undo view, the transparent index, and handlers that end
 * subscriptions during delivery.
 */
#include "session/EditorSession.h"

#include "bitmap/PixelOps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gf {
namespace {

// Each event as a short line, in the order heard.
std::string Describe(const TSessionEvent& e) {
    // Alternatives are tried one after another with get_if. Any event kind not named here becomes
    // "?", so an unexpected kind still shows up in `heard` instead of being lost.
    if (const auto* p = std::get_if<TPaletteChanged>(&e))
        return "palette " + std::to_string(p->DocumentID) + " " + std::to_string(p->First) + "-" +
               std::to_string(p->Last);
    if (const auto* p = std::get_if<TPixelsChanged>(&e))
        return "pixels " + std::to_string(p->DocumentID) + " " + std::to_string(p->Area.Width()) +
               "x" + std::to_string(p->Area.Height());
    if (const auto* c = std::get_if<TColorsChanged>(&e))
        return "colors " + std::to_string(c->Now.DrawColor) + "/" +
               std::to_string(c->Now.BackColor) + (c->Now.DrawColorActive ? " draw" : " back");
    if (const auto* a = std::get_if<TActiveDocumentChanged>(&e))
        return "active " + std::to_string(a->Previous) + "->" + std::to_string(a->Now);
    if (const auto* o = std::get_if<TDocumentOpened>(&e))
        return "opened " + std::to_string(o->DocumentID);
    if (const auto* c = std::get_if<TDocumentClosed>(&e))
        return "closed " + std::to_string(c->DocumentID);
    if (const auto* s = std::get_if<TCursorSizeChanged>(&e))
        return "cursor " + std::to_string(s->Size.CursorWidth);
    if (const auto* t = std::get_if<TTransparencyChanged>(&e))
        return "transparent " + std::to_string(t->DocumentID) + " " + std::to_string(t->Previous) +
               "->" + std::to_string(t->Now);
    return "?";
}

class SessionTest : public ::testing::Test {
protected:
    TEditorSession session;
    std::vector<std::string> heard;
    // Members are set up in the order they are declared, so session and heard exist before this
    // handler is registered. The handler therefore hears every event of a test, including the
    // opens. Its id is kept so that a test can end it.
    int subscription =
        session.Subscribe([this](const TSessionEvent& e) { heard.push_back(Describe(e)); });
    std::string Id(const TCanvasDocument& d) const { return std::to_string(d.DocumentID); }
};

TEST_F(SessionTest, DocumentsOpenActivateAndClose) {
    const TCanvasDocument& a = session.OpenDocument();
    const TCanvasDocument& b = session.OpenDocument();
    EXPECT_NE(a.DocumentID, b.DocumentID);
    EXPECT_EQ(session.ActiveDocument(), nullptr);
    session.SetActiveDocument(b.DocumentID);
    // The expected list below holds a single "active 0->b" line, which shows that the repeated
    // call is silent.
    session.SetActiveDocument(b.DocumentID); // no change, no event
    EXPECT_EQ(session.ActiveDocument(), &b);
    const int bid = b.DocumentID;
    // Closing the active document first publishes the activation falling back to 0, and only then
    // "closed", as the expected order below requires.
    session.CloseDocument(bid);
    EXPECT_EQ(session.ActiveDocument(), nullptr);
    EXPECT_EQ(session.Document(bid), nullptr);
    EXPECT_EQ(session.DocumentIDs(), std::vector<int>{a.DocumentID});
    session.SetActiveDocument(bid); // a closed document cannot become active
    // An ActiveDocumentID of 0 means that no document is active.
    EXPECT_EQ(session.ActiveDocumentID(), 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"opened " + Id(a), "opened " + std::to_string(bid),
                                               "active 0->" + std::to_string(bid),
                                               "active " + std::to_string(bid) + "->0",
                                               "closed " + std::to_string(bid)}));
}

TEST_F(SessionTest, PaletteAndPixelChangesNameWhatChanged) {
    const TCanvasDocument& d = session.OpenDocument();
    session.NewImage(d.DocumentID, 8, 4, false, 0, false);
    session.SetModified(d.DocumentID, true); // the stamp below then changes pixels only
    // Clearing drops the opened and new-image events, so the expectation lists only the calls that
    // follow.
    heard.clear();
    session.SetPaletteEntry(d.DocumentID, 7, {1, 2, 3, 0});
    EXPECT_EQ(d.LogPalette.Entries[7], (PaletteEntry{1, 2, 3, 0}));
    // The display table holds the entry with its first and third bytes swapped: {1,2,3,0} in the
    // palette is {3,2,1,0} in the colour table.
    EXPECT_EQ(d.ColorTable()[7], (RGBQuad{3, 2, 1, 0})) << "the display table follows at once";
    LogPaletteBlock p = d.LogPalette;
    p.Entries[0] = {9, 9, 9, 0};
    // Replacing the whole block is reported as the range 0-255, even though only entry 0 differs.
    session.SetPalette(d.DocumentID, p);
    // In the expected list, SwapIndices accounts for the "pixels ... 0x0" line, a pixel event
    // whose area is empty.
    session.SwapIndices(d.DocumentID, 0, 1);
    // The rect {1,1,3,2} is 2 wide and 1 high, the same as the 2x1 bitmap, so its event reports
    // 2x1.
    session.StampCell(d.DocumentID, {1, 1, 3, 2}, IndexedBitmap(2, 1), false, NoTransparentIndex);
    // Writes to no document, or outside the palette, change nothing and say nothing.
    session.SetPaletteEntry(d.DocumentID + 100, 7, {});
    // 256 is one past the last of the 256 entries, 0..255.
    session.SetPaletteEntry(d.DocumentID, 256, {});
    EXPECT_EQ(heard,
              (std::vector<std::string>{"palette " + Id(d) + " 7-7", "palette " + Id(d) + " 0-255",
                                        "pixels " + Id(d) + " 0x0", "pixels " + Id(d) + " 2x1"}));
}

TEST_F(SessionTest, ColoursChangeOnceAndNameBothStates) {
    const TCanvasDocument& d = session.OpenDocument();
    session.NewImage(d.DocumentID, 2, 2, false, 0, false);
    session.SetActiveDocument(d.DocumentID);
    heard.clear();
    session.SetBackColor(9);
    // The second call sets the value already held, so it adds no event.
    session.SetBackColor(9);
    // Switching which colour is active raises a second event with the same colours, now marked
    // "back".
    session.SetDrawColorActive(false);
    // The draw colour stays at 255, which the test takes to be its value untouched.
    EXPECT_EQ(session.Colors(), (TColorChoice{255, 9, false}));
    // ActiveEntry follows the active choice: with the back colour active, it is entry 9 of the
    // active document's palette.
    EXPECT_EQ(session.ActiveEntry(), d.LogPalette.Entries[9]);
    EXPECT_EQ(heard, (std::vector<std::string>{"colors 255/9 draw", "colors 255/9 back"}));
}

// Undo reaches documents through the session, so a restored palette is published like any other.
TEST_F(SessionTest, UndoRestoresThroughTheSession) {
    const TCanvasDocument& d = session.OpenDocument();
    session.NewImage(d.DocumentID, 4, 4, false, 0, false);
    // The view is looked up by document id; once that document is closed, the lookup gives
    // nullptr, as the end of this test shows.
    IUndoDocument* view = session.UndoDocument(d.DocumentID);
    ASSERT_NE(view, nullptr);
    LogPaletteBlock p = d.LogPalette;
    p.Entries[3] = {7, 7, 7, 0};
    heard.clear();
    // Writes through the undo view raise the same events as the session's own calls.
    view->SetPalette(p);
    IndexedBitmap pixels(2, 1);
    pixels.Row(0)[0] = pixels.Row(0)[1] = 5;
    // A 2x1 bitmap written at left 1, top 2 covers x 1..2 of row 2, so Row(2)[2] holds its second
    // pixel, 5.
    view->WriteCanvas(pixels, 1, 2);
    EXPECT_EQ(d.Image.Row(2)[2], 5);
    EXPECT_EQ(heard, (std::vector<std::string>{"palette " + Id(d) + " 0-255",
                                               "pixels " + Id(d) + " 2x1"}));
    session.CloseDocument(d.DocumentID);
    EXPECT_EQ(session.UndoDocument(d.DocumentID), nullptr);
}

// The transparent index changes only through the session, which says so once per change; undo
// sets it through the same path.
TEST_F(SessionTest, TransparentIndexChangesArePublished) {
    const TCanvasDocument& d = session.OpenDocument();
    session.NewImage(d.DocumentID, 4, 4, false, 0, false);
    heard.clear();
    // The index starts at -1, no transparent colour, so the first line heard is "-1->0".
    session.SetTransparentIndex(d.DocumentID, 0);
    session.SetTransparentIndex(d.DocumentID, 0);   // no change, no event
    // 256 is not an entry of the palette, so nothing changes and nothing is said.
    session.SetTransparentIndex(d.DocumentID, 256); // not an entry
    session.SetTransparentIndex(d.DocumentID + 100, 0);
    EXPECT_EQ(d.TransparentIndex, 0);
    // Going through the undo view still publishes the change, as "0->-1".
    session.UndoDocument(d.DocumentID)->SetTransparentIndex(-1);
    EXPECT_EQ(d.TransparentIndex, -1);
    EXPECT_EQ(heard, (std::vector<std::string>{"transparent " + Id(d) + " -1->0",
                                               "transparent " + Id(d) + " 0->-1"}));
}

// A handler may end its own or another's subscription while an event is being delivered.
TEST_F(SessionTest, HandlersMayUnsubscribeWhileHearing) {
    int second = 0, third = 0;
    int secondId = 0;
    // third counts every event it hears, until the handler subscribed below ends it.
    const int thirdId = session.Subscribe([&](const TSessionEvent&) { ++third; });
    secondId = session.Subscribe([&](const TSessionEvent&) {
        ++second;
        session.Unsubscribe(secondId);
    });
    // With the fixture's handler gone, `heard` stays empty for the whole test.
    session.Unsubscribe(subscription);
    const int killer =
        session.Subscribe([&](const TSessionEvent&) { session.Unsubscribe(thirdId); });
    (void)killer;
    // During the first event, second ends itself and the last handler ends third. Neither of them
    // hears the second SetDrawColor, so each count stays at 1.
    session.SetDrawColor(1);
    session.SetDrawColor(2);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 1);
    EXPECT_TRUE(heard.empty());
}

} // namespace
} // namespace gf
