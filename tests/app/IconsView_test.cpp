/*
 * Drives the CIconsView thumbnail strip against a document whose images are all 32 by 32 at 32
 * bits, so every cell is kCell32 high and positions can be worked out by hand. Tests call the
 * strip's mouse, timer and scroll handlers directly. They then read back the hit index, the extra
 * selection, the scroll position and the cells chosen for painting. Several tests run document
 * operations and check the selection the strip is left with. Thumbnails are checked pixel by pixel
 * after blending over the cell or matte colour.
 */
#include "app/CommandIds.h"
#include "app/FakeDocumentHost.h"
#include "app/IconsView.h"

#include <gtest/gtest.h>

using namespace qn::app;
using qn::test::DocumentFixture;

namespace {

// Text height 13 makes a 32-pixel image's cell 32 + 13 + 20 = 65 pixels high.
constexpr int kText = 13;
constexpr int kCell32 = 65;

// Builds a strip over `images` images. The loop starts at 1 because the fixture's document already
// holds one image, which is also why `empty(1)` has to clear the count by hand.
struct StripFixture : DocumentFixture
{
    explicit StripFixture(int images, int clientHeight = 400)
    {
        for (int i = 1; i < images; ++i)
            doc.AddImage(32, 32, 32, nullptr, false);
        strip.SetMetrics(60, clientHeight, kText, 12);
        strip.AttachScrollBar();
    }
    // A point in the middle of cell i while the strip is not scrolled.
    POINT Cell(int i) const { return { 30, 1 + i * kCell32 + kCell32 / 2 }; }
    // Initialised after the DocumentFixture base, so `doc` exists when the strip takes it; the
    // constructor body then fills the document.
    CIconsView strip { doc };
};

TEST(IconsView, HitTestWalksTheCellsAndMissesTheLinesBetween)
{
    StripFixture f(3);
    EXPECT_EQ(f.strip.CellHeight(0), kCell32);
    // Cell i's rectangle begins at y 1 + i*65, and its first row is expected to miss. So y 2 hits
    // cell 0, y 66 is the line above cell 1 and y 67 lies in cell 1. y 201 is past the three
    // cells, which end at 196.
    EXPECT_EQ(f.strip.HitTest(5, 2), 0);
    EXPECT_EQ(f.strip.HitTest(5, 1 + kCell32), -1) << "the line between cells 0 and 1";
    EXPECT_EQ(f.strip.HitTest(5, 2 + kCell32), 1);
    EXPECT_EQ(f.strip.HitTest(5, 1 + 3 * kCell32 + 5), -1) << "below the last cell";
    // Scrolling by one cell brings content y 67 to window y 2, so the same point now hits cell 1.
    f.strip.SetScrollPos(kCell32);
    EXPECT_EQ(f.strip.HitTest(5, 2), 1);

    StripFixture empty(1);
    // With the count cleared the document has no images, so nothing is hit and nothing is painted.
    empty.doc.m_nImageCount = 0;
    EXPECT_EQ(empty.strip.HitTest(5, 10), -1);
    EXPECT_TRUE(empty.strip.VisibleCells().empty());
}

TEST(IconsView, ShiftSelectsTheRangeFromTheCurrentImage)
{
    StripFixture f(6);
    // A Shift range runs from the current image toward the clicked one and leaves the current
    // image out. From 2, a click on 5 gives 3, 4, 5, and a click on 0 replaces that with 1, 0.
    f.doc.SelectImage(2);
    f.strip.OnLButtonDown(kMkShift, f.Cell(5));
    EXPECT_EQ(f.strip.ExtraSelection(), (std::vector<int> { 3, 4, 5 }));
    f.strip.OnLButtonDown(kMkShift, f.Cell(0));
    EXPECT_EQ(f.strip.ExtraSelection(), (std::vector<int> { 1, 0 }));
    EXPECT_EQ(f.doc.GetCurrentIndex(), 2);
}

TEST(IconsView, CtrlTogglesAndAPlainClickSelectsOne)
{
    StripFixture f(5);
    f.doc.SelectImage(1);
    // Ctrl on 3, then 4, then 3 again adds 3, adds 4 and removes 3, leaving only 4.
    f.strip.OnLButtonDown(kMkControl, f.Cell(3));
    f.strip.OnLButtonDown(kMkControl, f.Cell(4));
    f.strip.OnLButtonDown(kMkControl, f.Cell(3));
    EXPECT_EQ(f.strip.ExtraSelection(), (std::vector<int> { 4 }));
    f.strip.OnLButtonDown(kMkControl, f.Cell(1));
    EXPECT_EQ(f.strip.ExtraSelection(), (std::vector<int> { 4 })) << "the current image changes nothing";
    EXPECT_TRUE(f.strip.OnLButtonDown(0, f.Cell(2))) << "a plain click starts the drag timer";
    EXPECT_TRUE(f.strip.ExtraSelection().empty());
    EXPECT_EQ(f.doc.GetCurrentIndex(), 2);
    // The release ends the press begun at cell 2. The Shift click then gives the range 3, 4 from
    // current 2, which the right click on 0 must clear.
    f.strip.OnLButtonUp(0);
    // A right click on another image makes it current and empties the selection.
    f.strip.OnLButtonDown(kMkShift, f.Cell(4));
    f.strip.OnLButtonUp(kMkShift);
    f.strip.OnRButtonDown(f.Cell(0));
    EXPECT_EQ(f.doc.GetCurrentIndex(), 0);
    EXPECT_TRUE(f.strip.ExtraSelection().empty());
}

TEST(IconsView, DoubleClickChoosesTheColourUnlessShiftOrCtrlIsHeld)
{
    StripFixture f(2);
    // The double click arms the colour choice. The next button-up reports it once as true and the
    // following one reports false; with Shift held, the button-up reports false.
    f.strip.OnLButtonDown(0, f.Cell(0));
    f.strip.OnLButtonDblClk();
    EXPECT_TRUE(f.strip.OnLButtonUp(0));
    EXPECT_FALSE(f.strip.OnLButtonUp(0));
    f.strip.OnLButtonDblClk();
    EXPECT_FALSE(f.strip.OnLButtonUp(kMkShift));
}

TEST(IconsView, DraggingBelowScrollsByHalfTheDistanceAndExtendsTheRange)
{
    // Ten cells plus two border lines make 652 pixels of content; against a 195-pixel window that
    // gives a range of 652 - 195 = 457.
    StripFixture f(10, 3 * kCell32);
    EXPECT_TRUE(f.strip.SliderVisible());
    EXPECT_EQ(f.strip.ScrollMax(), 10 * kCell32 + 2 - 3 * kCell32);
    f.strip.OnLButtonDown(0, f.Cell(0));
    // Dragging from cell 0 to cell 2 without modifiers selects every cell passed after the start.
    f.strip.OnMouseMove(0, f.Cell(2));
    EXPECT_EQ(f.strip.ExtraSelection(), (std::vector<int> { 1, 2 }));
    // The point is 40 pixels below the window's bottom edge at 195, so the tick scrolls by 20.
    // Content y 255 then falls in cell (255 - 1) / 65 = 3, which joins the range.
    EXPECT_TRUE(f.strip.OnTimer({ 30, 3 * kCell32 + 40 }));
    EXPECT_EQ(f.strip.GetScrollPos(), 20);
    EXPECT_EQ(f.strip.ExtraSelection().back(), 3);
    EXPECT_TRUE(f.strip.OnTimer({ 30, 10 })) << "inside: nothing this tick";
    EXPECT_EQ(f.strip.GetScrollPos(), 20);
    // Ten pixels above the top scrolls back by half that distance: 20 - 5 = 15.
    f.strip.OnTimer({ 30, -10 });
    EXPECT_EQ(f.strip.GetScrollPos(), 15);
    f.strip.OnLButtonUp(0);
    EXPECT_FALSE(f.strip.OnTimer({ 30, 500 })) << "the released button stops the timer";
}

TEST(IconsView, ScrollToImageBringsItsCellIntoView)
{
    StripFixture f(10, 3 * kCell32);
    // Cell 5 spans 326 to 390, and the line after it is at 391. Bringing the cell into view from
    // below puts that line on the window's last row: 197 + 194 = 391.
    f.strip.ScrollToImage(5);
    EXPECT_EQ(f.strip.GetScrollPos(), 6 * kCell32 - 3 * kCell32 + 2);
    // Cell 1 lies above the view, so it is aligned to the top instead: position 65 puts its
    // rectangle's top, 66, at window y 1.
    f.strip.ScrollToImage(1);
    EXPECT_EQ(f.strip.GetScrollPos(), kCell32);
    f.strip.ScrollToImage(2);
    EXPECT_EQ(f.strip.GetScrollPos(), kCell32) << "visible: unchanged";
}

TEST(IconsView, OnlyCellsReachingIntoTheWindowArePainted)
{
    StripFixture f(256, 3 * kCell32);
    // Position 6510 puts cell 100's top at 1 + 6500 - 6510 = -9. Cells 101 to 103 start at 56, 121
    // and 186, all below the 195-pixel height, so four cells come back.
    f.strip.SetScrollPos(100 * kCell32 + 10);
    const std::vector<SStripCell> cells = f.strip.VisibleCells();
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells.front().index, 100);
    EXPECT_EQ(cells.front().cell.top, 1 - 10);
    EXPECT_EQ(cells.front().label, "32x32 32b");
}

TEST(IconsView, ThumbnailsBlendOverTheCellColour)
{
    StripFixture f(2);
    f.strip.m_selectionColor = 0x0000FF; // red, as a GDI colour
    f.doc.GetImage(0)->Fill(0x80000000); // black at alpha 128
    f.doc.GetImage(1)->Fill(0x10FFFFFF);
    f.doc.SetImageDepth(1, 24);
    f.doc.SetAlphaLevel(85);
    const std::vector<SStripCell> cells = f.strip.VisibleCells();
    CDib thumb;
    // The expectations show cell 0 filled with the selection colour and cell 1 white. The
    // thumbnail word keeps red in bits 16 to 23, the reverse of the GDI colour. Black at alpha 128
    // over red leaves 255 * 127 / 255 = 127 = 0x7F. Image 1 is 24-bit, so its alpha 16 is compared
    // with the level 85 and the pixel shows only the cell.
    f.strip.ComposeThumbnail(cells[0], &thumb);
    EXPECT_EQ(thumb.GetPixels()[0], 0xFF7F0000u) << "half of the red cell";
    f.strip.ComposeThumbnail(cells[1], &thumb);
    EXPECT_EQ(thumb.GetPixels()[0], 0xFFFFFFFFu) << "below the alpha level: the white cell";
}

TEST(IconsView, ThumbnailsOfPalettedImagesBlendOverTheMatteColourWord)
{
    StripFixture f(1);
    // Alpha 160 passes the level 85, so the black keeps its own alpha over the matte: 255 * (255 -
    // 160) / 255 = 95 = 0x5F of red.
    f.doc.SetMatteColor(0x0000FF); // red
    f.doc.GetImage(0)->Fill(0xA0000000); // black at alpha 160, above the alpha level
    f.doc.SetImageDepth(0, 24);
    f.doc.SetAlphaLevel(85);
    CDib thumb;
    f.strip.ComposeThumbnail(f.strip.VisibleCells()[0], &thumb);
    EXPECT_EQ(thumb.GetPixels()[0], 0xFF5F0000u) << "the black over the red matte";
}

TEST(IconsView, LabelsOfAnAnimatedCursorShowFrameAndRate)
{
    StripFixture f(2);
    f.doc.ApplyDocumentType(kDocumentAniCursor);
    // In an animated cursor a label gives the one-based frame number and the slot's rate instead
    // of size and depth.
    f.doc.m_slots[0].rate = 10;
    f.doc.m_slots[1].rate = 10;
    const std::vector<SStripCell> cells = f.strip.VisibleCells();
    EXPECT_EQ(cells[0].label, "N 1 - 10 jifs");
    EXPECT_EQ(cells[1].label, "N 2 - 10 jifs");
}

// The current image may be among the further selected ones once another way made it
// current (Home, End, the canvas): an operation on the selection still changes it once.
TEST(IconsView, OperationsOnTheSelectionSeeTheCurrentImageOnce)
{
    StripFixture f(5);
    f.doc.SelectImage(0);
    // Shift from current 0 to 3 selects 1, 2, 3. Making 2 current afterwards leaves it in that
    // list, and OtherSelectedImages drops it, so the delete removes three images and 5 - 3 = 2
    // remain.
    f.strip.OnLButtonDown(kMkShift, f.Cell(3));
    f.doc.SelectImage(2);
    EXPECT_EQ(f.strip.OtherSelectedImages(), (std::vector<int> { 1, 3 }));

    f.host.answers.push_back(IDYES);
    f.doc.DeleteSelectedImages(f.strip.OtherSelectedImages());
    EXPECT_EQ(f.doc.GetImageCount(), 2);
}

// A depth change acts on the further selected images: once images are added or the document
// is emptied, the selection must not name images the user never picked.
TEST(IconsView, AddingOrPastingImagesEmptiesTheSelection)
{
    struct Case
    {
        const char* what;
        void (*run)(qn::test::FakeDocumentHost&, CQuindelDlg&);
    };
    const Case cases[] = {
        { "picture added as an image",
            [](qn::test::FakeDocumentHost& host, CQuindelDlg& doc) {
                host.importAction = 0;
                doc.ImportPicture(&host.importResult, {});
            } },
        { "picture opened as a new object",
            [](qn::test::FakeDocumentHost& host, CQuindelDlg& doc) {
                host.importAction = kPasteReplaceDocument;
                doc.ImportPicture(&host.importResult, {});
            } },
        { "bitmap replacing the document",
            [](qn::test::FakeDocumentHost& host, CQuindelDlg& doc) {
                doc.PasteBitmap(host.importResult, kPasteReplaceKeepAlpha, 20, 20);
            } },
        { "image added by the add button",
            [](qn::test::FakeDocumentHost&, CQuindelDlg& doc) { doc.AddImageByCommand(kCmdAdd16x16x32); } },
    };
    for (const Case& c : cases) {
        StripFixture f(4);
        // The host is given the strip so the expected clearing can reach it from the document's
        // side.
        f.host.strip = &f.strip;
        f.host.importAnswer = IDOK;
        // Every import and paste case brings in this 20 by 20 picture, and the host answers IDOK.
        f.host.importResult.Create(20, 20, false);
        f.doc.SetModified(false);
        // Shift from current 0 to 2 makes the selection 1, 2, which each operation must empty.
        f.strip.OnLButtonDown(kMkShift, f.Cell(2));
        ASSERT_EQ(f.strip.ExtraSelection(), (std::vector<int> { 1, 2 }));
        c.run(f.host, f.doc);
        EXPECT_TRUE(f.strip.ExtraSelection().empty()) << c.what;
    }
}

TEST(IconsView, WideImagesKeepTheirRowHeightWhenTheSliderComes)
{
    StripFixture f(1);
    // A 128 by 64 image keeps its 2:1 shape in a 54 by 27 row when there is no slider, and the
    // composed thumbnail has the same width.
    f.doc.GetImage(0)->Create(128, 64, false);
    f.strip.SetMetrics(60, 400, kText, 14);
    f.strip.AttachScrollBar();
    ASSERT_FALSE(f.strip.SliderVisible());
    const SIZE row = f.strip.GetThumbnailSize(0);
    EXPECT_EQ(row.cx, 54);
    EXPECT_EQ(row.cy, 27);
    CDib thumb;
    f.strip.ComposeThumbnail(f.strip.VisibleCells()[0], &thumb);
    EXPECT_EQ(thumb.GetWidth(), 54);
}

} // namespace
