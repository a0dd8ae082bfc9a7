#include "canvas/ImageAreaSelection.h"
#include "testutil/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

CDib Picture(int w, int h)
{
    CDib dib;
    dib.Create(w, h, false);
    dib.Fill(0xFF102030);
    return dib;
}

// A view of 400 x 300 over a picture of w x h, its whole area selected.
CImageAreaSelection View(int w, int h, SIZE area = { 400, 300 })
{
    CImageAreaSelection view;
    view.UpdateLayout(area, 16, false);
    view.SetImage(Picture(w, h));
    return view;
}

::testing::AssertionResult SameRect(const RECT& got, const RECT& want)
{
    if (got == want)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "got (" << got.left << ", " << got.top << ", " << got.right << ", " << got.bottom << "), want ("
        << want.left << ", " << want.top << ", " << want.right << ", " << want.bottom << ")";
}

} // namespace

TEST(ImageAreaSelection, NewPictureIsWhollySelectedAndCentred)
{
    CImageAreaSelection view = View(100, 50);
    EXPECT_TRUE(SameRect(view.GetSelection(), { 0, 0, 100, 50 }));
    EXPECT_EQ(view.GetImageOrigin(), (POINT { 150, 125 }));
    EXPECT_FALSE(view.HorizontalBar());
    EXPECT_FALSE(view.VerticalBar());
    // An empty picture changes nothing.
    view.SetImage(CDib());
    EXPECT_EQ(view.Picture().GetWidth(), 100);
}

TEST(ImageAreaSelection, NormalisationOfSetSelection)
{
    struct Case
    {
        const char* what;
        RECT asked;
        int dragMode;
        SAreaZone zone;
        SIZE max;
        RECT want;
    };
    const Case cases[] = {
        { "inside stays", { 10, 10, 50, 40 }, 0, {}, {}, { 10, 10, 50, 40 } },
        { "past the right edge is clipped", { 180, 10, 220, 40 }, 0, {}, {}, { 180, 10, 200, 40 } },
        { "moved past the right edge keeps its width", { 180, 10, 220, 40 }, 1, { 1, 1 }, {},
            { 160, 10, 200, 40 } },
        { "moved past the left edge keeps its width", { -15, 10, 25, 40 }, 1, { 1, 1 }, {},
            { 0, 10, 40, 40 } },
        { "left beyond the picture becomes the minimum at the edge", { 250, 0, 260, 10 }, 0, {}, {},
            { 199, 0, 200, 10 } },
        { "reversed width becomes the minimum", { 50, 10, 40, 40 }, 0, {}, {}, { 50, 10, 51, 40 } },
        { "maximum from the left", { 10, 10, 60, 60 }, 0, {}, { 32, 32 }, { 10, 10, 42, 42 } },
        { "maximum by the left edge keeps the right", { 10, 10, 60, 60 }, 2, { 0, 0 }, { 32, 32 },
            { 28, 28, 60, 60 } },
        { "minimum at the bottom edge passes the edge", { 10, 99, 20, 99 }, 0, {}, {}, { 10, 99, 20, 100 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImageAreaSelection view = View(200, 100);
        view.SetMaxSelectionSize(c.max.cx, c.max.cy);
        view.SetSelection(c.asked, c.dragMode, c.zone, false);
        EXPECT_TRUE(SameRect(view.GetSelection(), c.want));
        // The drag state used for normalising is not kept.
        EXPECT_EQ(view.DragMode(), kAreaDragNone);
    }
}

TEST(ImageAreaSelection, HitZonesOfSmallAndLargeSelections)
{
    // Picture 200 x 100 in a 400 x 300 view: picture (0, 0) at client (100, 100).
    CImageAreaSelection view = View(200, 100);
    view.SetSelection({ 10, 10, 20, 16 }, 0, {}, false); // 10 x 6: inside zone 2 x 2
    const POINT o = view.GetImageOrigin();
    auto at = [&](int x, int y) { return view.HitTest({ o.x + x, o.y + y }); };
    EXPECT_EQ(at(14, 12), kZoneInside);
    EXPECT_EQ(at(15, 13), kZoneInside);
    EXPECT_NE(at(13, 12), kZoneInside);
    EXPECT_NE(at(14, 14), kZoneInside);

    view.SetSelection({ 20, 20, 120, 80 }, 0, {}, false);
    EXPECT_EQ(at(70, 50), kZoneInside);
    EXPECT_EQ(at(20, 20), (SAreaZone { 0, 0 }));
    EXPECT_EQ(at(119, 79), (SAreaZone { 2, 2 }));
    EXPECT_EQ(at(70, 17), (SAreaZone { 1, 0 }));
    EXPECT_EQ(at(70, 82), (SAreaZone { 1, 2 }));
    EXPECT_EQ(at(17, 50), (SAreaZone { 0, 1 }));
    EXPECT_EQ(at(122, 50), (SAreaZone { 2, 1 }));
    EXPECT_EQ(at(119, 21), (SAreaZone { 2, 0 }));
    EXPECT_EQ(at(5, 5), kZoneNone);
    EXPECT_EQ(view.HitTest({ -1, 10 }), kZoneNone);
}

TEST(ImageAreaSelection, DrawingANewAreaGrowsOnlyTowardsTheBottomRight)
{
    CImageAreaSelection view = View(200, 100);
    const POINT o = view.GetImageOrigin();
    // The whole picture is selected: a press inside starts a new area.
    EXPECT_TRUE(view.OnLButtonDown({ o.x + 50, o.y + 40 }, false));
    EXPECT_TRUE(SameRect(view.GetSelection(), { 50, 40, 51, 41 }));
    EXPECT_TRUE(view.OnMouseMove({ o.x + 90, o.y + 70 }));
    EXPECT_TRUE(SameRect(view.GetSelection(), { 50, 40, 90, 70 }));
    EXPECT_TRUE(view.DragChanged());
    // Above and left of the start the area stays at its minimum there.
    view.OnMouseMove({ o.x + 20, o.y + 10 });
    EXPECT_TRUE(SameRect(view.GetSelection(), { 50, 40, 51, 41 }));
    EXPECT_TRUE(view.OnLButtonUp());
    EXPECT_FALSE(view.DragChanged());
    EXPECT_EQ(view.DragMode(), kAreaDragNone);
}

TEST(ImageAreaSelection, DragsMoveResizeAndRespectTheMaximum)
{
    CImageAreaSelection view = View(200, 100);
    const POINT o = view.GetImageOrigin();
    view.SetSelection({ 20, 20, 60, 50 }, 0, {}, false);

    // Moving against the right edge stops there at full size.
    view.OnLButtonDown({ o.x + 40, o.y + 35 }, false);
    EXPECT_EQ(view.DragMode(), kAreaDragMove);
    view.OnMouseMove({ o.x + 400, o.y + 35 });
    EXPECT_TRUE(SameRect(view.GetSelection(), { 160, 20, 200, 50 }));
    view.OnLButtonUp();

    // With Shift a press inside starts a new area instead of moving.
    view.OnLButtonDown({ o.x + 180, o.y + 35 }, true);
    EXPECT_EQ(view.DragMode(), kAreaDragResize);
    view.OnLButtonUp();

    // A 50 x 50 drag with a 32 x 32 maximum ends as 32 x 32 at its start.
    view.SetMaxSelectionSize(32, 32);
    view.SetSelection({ 150, 60, 160, 70 }, 0, {}, false);
    view.OnLButtonDown({ o.x + 10, o.y + 10 }, false);
    view.OnMouseMove({ o.x + 60, o.y + 60 });
    EXPECT_TRUE(SameRect(view.GetSelection(), { 10, 10, 42, 42 }));
    view.OnLButtonUp();
    // Dragging the left edge keeps the right edge.
    view.OnLButtonDown({ o.x + 10, o.y + 26 }, false);
    view.OnMouseMove({ o.x + 0, o.y + 26 });
    EXPECT_TRUE(SameRect(view.GetSelection(), { 10, 10, 42, 42 }));
    view.OnMouseMove({ o.x + 20, o.y + 26 });
    EXPECT_TRUE(SameRect(view.GetSelection(), { 20, 10, 42, 42 }));
}

TEST(ImageAreaSelection, ScrollingALargePicture)
{
    // 1000 x 800 in a 400 x 300 area with 16-pixel bars: the client is 384 x 284.
    CImageAreaSelection view = View(1000, 800);
    EXPECT_TRUE(view.HorizontalBar());
    EXPECT_TRUE(view.VerticalBar());
    EXPECT_EQ(view.ClientSize(), (SIZE { 384, 284 }));
    EXPECT_EQ(view.ScrollMaxX(), 1000 + 2 - 384);
    EXPECT_EQ(view.ScrollMaxY(), 800 + 2 - 284);
    EXPECT_EQ(view.GetImageOrigin(), (POINT { 1, 1 }));

    view.OnMouseWheel(-120, false);
    EXPECT_EQ(view.ScrollY(), 40);
    view.OnMouseWheel(-1, true); // any delta is one step
    EXPECT_EQ(view.ScrollX(), 40);
    EXPECT_EQ(view.GetImageOrigin(), (POINT { -39, -39 }));
    view.OnMouseWheel(120, false);
    view.OnMouseWheel(120, false);
    EXPECT_EQ(view.ScrollY(), 0);

    // Scrolling to a selection leaves 30 pixels before it.
    view.SetSelection({ 500, 400, 600, 450 }, 0, {}, true);
    EXPECT_EQ(view.ScrollX(), 470);
    EXPECT_EQ(view.ScrollY(), 370);

    // A picture exactly as wide as the view gets a scroll range of 2 (its margin).
    CImageAreaSelection exact = View(400, 100, { 400, 300 });
    EXPECT_EQ(exact.ScrollMaxX(), 2);
}

// Without scrolling the view keeps no bars and no scroll range, whatever the picture's size;
// turned on again, the bars come back for the same area.
TEST(ImageAreaSelection, ScrollingCanBeSwitchedOff)
{
    CImageAreaSelection view = View(1000, 800);
    view.ScrollTo(100, 50);
    view.SetScrolling(false);
    EXPECT_FALSE(view.HorizontalBar());
    EXPECT_FALSE(view.VerticalBar());
    EXPECT_EQ(view.ClientSize(), (SIZE { 400, 300 }));
    EXPECT_EQ(view.ScrollMaxX(), 0);
    EXPECT_EQ(view.ScrollMaxY(), 0);
    EXPECT_EQ(view.ScrollX(), 0);
    EXPECT_EQ(view.ScrollY(), 0);
    view.OnMouseWheel(-120, false);
    EXPECT_EQ(view.ScrollY(), 0);
    view.SetScrolling(true);
    EXPECT_TRUE(view.HorizontalBar());
    EXPECT_TRUE(view.VerticalBar());
    EXPECT_EQ(view.ScrollMaxX(), 1000 + 2 - 384);
}

// A minimum size grows a smaller selection at once, and a new area starts at the minimum;
// no minimum goes below one pixel.
TEST(ImageAreaSelection, MinimumSelectionSize)
{
    CImageAreaSelection view = View(200, 100);
    const POINT o = view.GetImageOrigin();
    view.SetSelection({ 10, 10, 12, 12 }, 0, {}, false);
    view.SetMinSelectionSize(8, 6);
    EXPECT_TRUE(SameRect(view.GetSelection(), { 10, 10, 18, 16 }));
    EXPECT_TRUE(view.OnLButtonDown({ o.x + 50, o.y + 40 }, false));
    EXPECT_TRUE(SameRect(view.GetSelection(), { 50, 40, 58, 46 }));
    view.OnMouseMove({ o.x + 52, o.y + 41 }); // a smaller drag keeps the minimum
    EXPECT_TRUE(SameRect(view.GetSelection(), { 50, 40, 58, 46 }));
    view.OnLButtonUp();
    view.SetMinSelectionSize(0, -3);
    EXPECT_TRUE(view.OnLButtonDown({ o.x + 100, o.y + 50 }, false));
    EXPECT_TRUE(SameRect(view.GetSelection(), { 100, 50, 101, 51 }));
}

TEST(ImageAreaSelection, AutoScrollWhileDraggingOutside)
{
    CImageAreaSelection view = View(1000, 800);
    view.ScrollTo(100, 100);
    EXPECT_FALSE(view.OnScrollTimer({ -40, 10 })); // no drag
    view.OnLButtonDown({ 50, 50 }, false);
    EXPECT_TRUE(view.OnScrollTimer({ -40, 10 }));
    EXPECT_EQ(view.ScrollX(), 100 - 10 - 10);
    EXPECT_EQ(view.ScrollY(), 100);
    view.OnScrollTimer({ 10, 284 + 20 });
    EXPECT_EQ(view.ScrollY(), 100 + 10 + 5);
}

TEST(ImageAreaSelection, LoadFileKeepsOrClearsOnFailure)
{
    CImageAreaSelection view = View(20, 10);
    IoResult why;
    EXPECT_EQ(view.LoadFile("/nonexistent/picture.png", false, &why), 0);
    EXPECT_FALSE(why.ok());
    EXPECT_TRUE(view.HasPicture());
    EXPECT_EQ(view.LoadFile("/nonexistent/picture.png", true), 0);
    EXPECT_FALSE(view.HasPicture());
}

TEST(ImageAreaSelection, BitmapsAreShownOpaqueOverTheCheckerboard)
{
    CDib clear;
    clear.Create(4, 4, false);
    CImageAreaSelection view = View(10, 10);
    view.SetImage(clear);
    EXPECT_EQ(view.Picture().GetPixels()[0] >> 24, 0u);
    EXPECT_EQ(view.DisplayImage().GetPixels()[0], 0xFFFFFFFFu); // the checkerboard's white
    view.SetBitmap(clear);
    EXPECT_EQ(view.Picture().GetPixels()[0], 0xFF000000u);
}

// Without a selection rectangle a drag pans the picture, the parent hears of nothing, and
// the picture has no margin around it.
TEST(ImageAreaSelection, ViewOnlyModePansAndSelectsNothing)
{
    CImageAreaSelection view = View(1000, 800);
    view.SetViewOnly(true);
    view.UpdateLayout({ 400, 300 }, 16, false);
    const RECT selected = view.GetSelection();
    EXPECT_EQ(view.ScrollMaxX(), 1000 - (400 - 16));
    EXPECT_EQ(view.HitTest({ 100, 100 }), kZoneInside);
    EXPECT_FALSE(view.OnLButtonDown({ 100, 100 }, false));
    EXPECT_EQ(view.DragMode(), kAreaDragMove);
    EXPECT_FALSE(view.OnMouseMove({ 60, 70 }));
    EXPECT_EQ(view.ScrollX(), 40);
    EXPECT_EQ(view.ScrollY(), 30);
    EXPECT_FALSE(view.OnLButtonUp());
    EXPECT_TRUE(SameRect(view.GetSelection(), selected));

    // A picture that fits has nothing to pan: a press starts no drag.
    CImageAreaSelection small = View(100, 50);
    small.SetViewOnly(true);
    small.UpdateLayout({ 400, 300 }, 16, false);
    EXPECT_EQ(small.HitTest({ 200, 150 }), kZoneNone);
    small.OnLButtonDown({ 200, 150 }, false);
    EXPECT_EQ(small.DragMode(), kAreaDragNone);
    EXPECT_TRUE(SameRect(small.GetSelection(), { 0, 0, 100, 50 }));
    // Exactly as wide as the view: no margin, so no scroll range.
    CImageAreaSelection exact = View(400, 100);
    exact.SetViewOnly(true);
    exact.UpdateLayout({ 400, 300 }, 16, false);
    EXPECT_EQ(exact.ScrollMaxX(), 0);
}

TEST(ImageAreaSelection, SelectionIsDrawnStretchedAndAveraged)
{
    CDib picture;
    picture.Create(4, 2, false);
    picture.Fill(0xFF0000FF);
    // The right half: black and white columns.
    for (int y = 0; y < 2; ++y) {
        picture.SetPixel(2, y, 0xFF000000);
        picture.SetPixel(3, y, 0xFFFFFFFF);
    }
    CImageAreaSelection view;
    view.UpdateLayout({ 400, 300 }, 16, false);
    view.SetImage(picture);

    view.SetSelection({ 0, 0, 2, 2 }, 0, {}, false);
    CDib large;
    view.DrawSelectionTo(&large, 8, 6);
    ASSERT_EQ(large.GetWidth(), 8);
    ASSERT_EQ(large.GetHeight(), 6);
    for (int i = 0; i < 8 * 6; ++i)
        ASSERT_EQ(large.GetPixels()[i], 0xFF0000FFu) << i;

    // Two columns onto one pixel: their average, and nothing beyond the rectangle asked for.
    view.SetSelection({ 2, 0, 4, 2 }, 0, {}, false);
    CDib target;
    target.Create(3, 1, false);
    target.Fill(0xFF00FF00);
    view.DrawSelectionTo(&target, 1, 1);
    const uint32_t grey = target.GetPixels()[0];
    EXPECT_EQ(grey >> 24, 0xFFu);
    for (int shift : { 0, 8, 16 })
        EXPECT_NEAR(int((grey >> shift) & 0xFF), 128, 1) << shift;
    EXPECT_EQ(target.GetPixels()[1], 0xFF00FF00u);

    // Without a picture the target stays as it was.
    CImageAreaSelection empty;
    CDib untouched;
    empty.DrawSelectionTo(&untouched, 4, 4);
    EXPECT_EQ(untouched.GetWidth(), 0);
}

TEST(ImageAreaSelection, FileSizesReadInTheirUnit)
{
    const struct
    {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        { 0, " 0.0 KB" },
        { 500, " 0.5 KB" },
        { 1024, " 1.0 KB" },
        { 2000, " 2.0 KB" },
        { 1048576, " 1024.0 KB" },
        { 1048577, " 1.0 MB" },
        { 3u << 20, " 3.0 MB" },
        { uint64_t(5) << 30, " 5.0 GB" },
        { UINT64_MAX, " 16.0 EB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AreaFileSizeText(c.bytes), c.text) << c.bytes;

    const SAreaStatusTexts missing = AreaStatusTexts(40, 30, 24, "/nonexistent/p.png");
    EXPECT_EQ(missing.picture, " 40x30x24");
    EXPECT_EQ(missing.fileSize, " 0.0 KB");
    EXPECT_EQ(missing.path, " /nonexistent/p.png");
}

// The view's limit, with pictures of another writer (Pillow) just inside and just past it: a PNG
// past it is read smaller while decoded, a TIFF past it is refused with the limit named, and a
// failed read leaves the view empty.
TEST(ImageAreaSelection, PicturesPastTheLimitAreReadSmallerOrRefused)
{
    if (!std::filesystem::exists("/usr/bin/python3")
        || std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no /usr/bin/python3 with PIL";
    // 16384 x 5461 pixels are inside the limit, 16384 x 5462 past it.
    ASSERT_EQ(kMaxAreaPicturePixels, 89478485);
    qn::test::TempDir dir;
    const std::string script = "cd '" + dir.path().string() + R"(' && /usr/bin/python3 -c "
from PIL import Image
for w, h in ((4096, 2048), (16384, 5462)):
    im = Image.new('1', (w, h), 1)
    im.paste(0, (0, 0, 64, 64))
    im.save('%dx%d.png' % (w, h))
    im.save('%dx%d.tif' % (w, h), compression='group4')
")";
    ASSERT_EQ(std::system(script.c_str()), 0);
    struct Case
    {
        const char* file;
        int width, height; // as kept; 0 for refused
    };
    const Case cases[] = {
        { "4096x2048.png", 4096, 2048 },
        { "4096x2048.tif", 4096, 2048 },
        { "16384x5462.png", 8192, 2731 },
        { "16384x5462.tif", 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CImageAreaSelection view;
        view.SetImage(Picture(10, 10));
        IoResult why;
        const int depth = view.LoadFile((dir / c.file).string(), true, &why);
        EXPECT_EQ(view.Picture().GetWidth(), c.width);
        EXPECT_EQ(view.Picture().GetHeight(), c.height);
        if (c.width == 0) {
            EXPECT_EQ(depth, 0);
            EXPECT_FALSE(view.HasPicture());
            EXPECT_EQ(why.failure, IoFailure::TooLarge);
            EXPECT_NE(why.reason.find("89,478,485 pixels"), std::string::npos) << why.reason;
            continue;
        }
        EXPECT_EQ(depth, 1);
        // The black corner of 64 x 64 stays black, the rest white.
        EXPECT_EQ(view.Picture().GetPixels()[0], 0xFF000000u);
        EXPECT_EQ(view.Picture().GetPixels()[size_t(c.width) * size_t(c.height) - 1], 0xFFFFFFFFu);
    }
}
