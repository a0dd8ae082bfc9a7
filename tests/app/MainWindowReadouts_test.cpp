/*
 * Tests the main window's readouts: what it shows or enables for given document, canvas and
 * history state. Depth labels, colour texts, undo buttons and window flags are checked as plain
 * results, while the hotspot and select-button tests show state passing between the document and
 * the canvas. CanvasFixture supplies a canvas with its history and a Stroke helper, and
 * DocumentFixture a document.
 */
#include "app/FakeDocumentHost.h"
#include "app/MainWindowReadouts.h"
#include "canvas/FakeCanvasHost.h"
#include "platform/AppProfile.h"

#include <gtest/gtest.h>

using namespace qn::app;
using qn::test::CanvasFixture;
using qn::test::DocumentFixture;

TEST(MainWindowReadoutsTest, DepthLabelsFollowTheDepthMenuAndShowAnyOtherDepthAs32Bits)
{
    struct Case
    {
        unsigned depth;
        int key;
        const char* text;
    } cases[] = {
        { 1, 32818, "Mono" },
        { 4, 32782, "16 colors" },
        { 8, 32776, "256 colors" },
        { 24, 32783, "True-color" },
        { 32, 32857, "32 bits color" },
        { 0, 32857, "32 bits color" },
        { 16, 32857, "32 bits color" },
    };
    // Depths 0 and 16 have no entry of their own, so they fall through to the 32-bit label and its
    // key.
    for (const Case& c : cases) {
        const SDepthLabel label = DepthLabelOf(c.depth);
        EXPECT_EQ(label.key, c.key) << c.depth;
        EXPECT_EQ(DepthLabelText(c.depth), c.text) << c.depth;
    }
    EXPECT_EQ(DocumentTypeText(0), "Icon");
    EXPECT_EQ(DocumentTypeText(1), "Cursor");
    EXPECT_EQ(DocumentTypeText(2), "Ani-cursor");
}

TEST(MainWindowReadoutsTest, BrushColoursShowTheirValuesOrTranspAndTheBackgroundNeverTransp)
{
    CanvasFixture f;
    // The first colour's alpha byte is zero, so its text is "Transp", yet its value is still
    // given: 0x00FF0000 comes out as 0x0000FF, with red and blue exchanged.
    f.canvas.SetFirstColor(0x00FF0000); // pure red, fully transparent
    f.canvas.SetSecondColor(0x80102030);
    f.canvas.SetBackgroundColor(0x00C0B0A0); // a COLORREF: red A0, green B0, blue C0
    // The second colour 0x80102030 has red 0x10, green 0x20 and blue 0x30. It reads 0x302010 with
    // text 16/32/48, red first.
    const SColorReadouts r = ColorReadoutsOf(f.canvas, "%d/%d/%d");
    EXPECT_EQ(r.first, (SColorReadout { 0x0000FF, "Transp" }));
    EXPECT_EQ(r.second, (SColorReadout { 0x302010, "16/32/48" }));
    // The background is already a COLORREF, so its value passes through unchanged, and its zero
    // alpha byte never makes it "Transp".
    EXPECT_EQ(r.background, (SColorReadout { 0xC0B0A0, "160/176/192" }));
    // A format that is not three plain numbers is never used as one.
    for (const char* bad : { "%s %d %d", "%d %d", "%d %d %d %n", "%08x %d %d" })
        EXPECT_EQ(ColorReadoutsOf(f.canvas, bad).second.text, "16 32 48") << bad;
}

TEST(MainWindowReadoutsTest, RgbViewFormatComesFromTheSettings)
{
    qn::test::TempSettings settings;
    // With nothing stored the format is "%d %d %d", the same text the rejected formats above fall
    // back to.
    EXPECT_EQ(RgbViewFormatSetting(), "%d %d %d");
    WriteProfileString("", "RGB view format", "R%d G%d B%d");
    EXPECT_EQ(RgbViewFormatSetting(), "R%d G%d B%d");
}

TEST(MainWindowReadoutsTest, UndoAndRedoActOnlyWhereTheHistoryHasStates)
{
    CanvasFixture f;
    // A null history and an empty one both leave undo and redo off.
    EXPECT_EQ(UndoButtonsOf(nullptr), (SUndoButtons { false, false }));
    EXPECT_EQ(UndoButtonsOf(&f.history), (SUndoButtons { false, false }));
    f.Stroke({ { 3, 3 } });
    EXPECT_EQ(UndoButtonsOf(&f.history), (SUndoButtons { true, false }));
    // One undo steps back over the only stroke, so only redo is left.
    f.canvas.Undo(true, false);
    EXPECT_EQ(UndoButtonsOf(&f.history), (SUndoButtons { false, true }));
    f.canvas.Redo(true);
    EXPECT_EQ(UndoButtonsOf(&f.history), (SUndoButtons { true, false }));
}

TEST(MainWindowReadoutsTest, AnExecutableOpenAsLibraryHoldsTheDocumentsShape)
{
    DocumentFixture d;
    CanvasFixture f;
    SWindowFlags flags;
    flags.clipboardHasPicture = true;
    for (bool foreign : { false, true }) {
        flags.foreignLibrary = foreign;
        // A foreign library turns off the document shape and paste-as-new-image, but paste itself
        // stays on because the clipboard holds a picture.
        const SWindowState s = WindowStateOf(d.doc, f.canvas, flags);
        EXPECT_EQ(s.documentShape, !foreign);
        EXPECT_EQ(s.pasteAsNewImage, !foreign);
        EXPECT_TRUE(s.paste);
    }
}

TEST(MainWindowReadoutsTest, HotspotToolStartsOnTheDocumentsHotspotAndGivesItsPointBackScaled)
{
    DocumentFixture d;
    // The added 16x16 image becomes image 1, half the size of the first image, so hotspots scale
    // by one half for it.
    ASSERT_TRUE(d.doc.AddImage(16, 16, 32, nullptr, false));
    CanvasFixture f;
    d.doc.m_nHotspotX = -1; // no hotspot yet
    // A hotspot of -1 is replaced by 0,0, and the canvas anchor starts there.
    ShowHotspotOnCanvas(d.doc, f.canvas);
    EXPECT_EQ(d.doc.m_nHotspotX, 0);
    EXPECT_EQ(d.doc.m_nHotspotY, 0);
    EXPECT_EQ(f.canvas.GetAnchorPoint().x, 0);

    d.doc.m_nHotspotX = 7;
    d.doc.m_nHotspotY = 9;
    ShowHotspotOnCanvas(d.doc, f.canvas);
    EXPECT_EQ(f.canvas.GetAnchorPoint().x, 7);
    EXPECT_EQ(f.canvas.GetAnchorPoint().y, 9);

    // The half-size image gets the placed point halved.
    f.canvas.SetTool(TOOL_HOTSPOT);
    f.Stroke({ { 30, 20 } });
    // The anchor 30,20 becomes the document hotspot, image 1 gets 30/2 and 20/2 = 15,10, and the
    // document is marked modified.
    TakeHotspotFromCanvas(d.doc, f.canvas);
    EXPECT_EQ(d.doc.m_nHotspotX, 30);
    EXPECT_EQ(d.doc.m_nHotspotY, 20);
    EXPECT_EQ(d.doc.GetImageHotspot(1).x, 15);
    EXPECT_EQ(d.doc.GetImageHotspot(1).y, 10);
    EXPECT_TRUE(d.doc.m_bModified);
}

TEST(MainWindowReadoutsTest, SelectButtonDoubleClickActsOnWhatItsFirstClickFound)
{
    {
        // Nothing selected: the whole image is selected and lifted.
        CanvasFixture f(32, 32, 0xFF102030);
        // The button's state is taken at the first click and handed to the double click, which
        // acts on that state rather than on the canvas as it is now.
        EXPECT_EQ(SelectButtonState(f.canvas), kSelectFoundNothing);
        EXPECT_EQ(OnSelectDoubleClick(kSelectFoundNothing, f.canvas), TOOL_SELECT);
        EXPECT_TRUE(f.canvas.HasSelection());
        EXPECT_EQ(f.canvas.GetSelection().right, 32);
    }
    {
        // A part of the image selected and kept while another tool is active: the first
        // click finds it and selects the select tool; the double click goes back.
        CanvasFixture f(32, 32, 0xFF102030);
        f.canvas.SetTool(TOOL_SELECT);
        f.Stroke({ { 4, 4 }, { 12, 12 } });
        f.canvas.SetTool(TOOL_LINE);
        ASSERT_TRUE(f.canvas.HasSelection());
        EXPECT_EQ(SelectButtonState(f.canvas), kSelectFoundOtherTool);
        f.canvas.SetTool(TOOL_SELECT);
        // The tool is already the select tool again, yet the double click returns TOOL_LINE
        // because the first click found another tool active.
        EXPECT_EQ(OnSelectDoubleClick(kSelectFoundOtherTool, f.canvas), TOOL_LINE);
    }
    {
        // A selection while the select tool is active: dropped, with an undo step.
        CanvasFixture f(32, 32, 0xFF102030);
        f.canvas.SetTool(TOOL_SELECT);
        f.Stroke({ { 4, 4 }, { 12, 12 } });
        EXPECT_EQ(SelectButtonState(f.canvas), kSelectFoundSelectTool);
        // nCount counts history states, so dropping the selection must add exactly one.
        const int before = f.history.nCount;
        EXPECT_EQ(OnSelectDoubleClick(kSelectFoundSelectTool, f.canvas), -1);
        EXPECT_FALSE(f.canvas.HasSelection());
        EXPECT_EQ(f.history.nCount, before + 1);
        // 20,20 lies outside the dropped selection, so it keeps the fill colour.
        EXPECT_EQ(f.At(20, 20), 0xFF102030u);
    }
}
