#include "canvas/ImportFromImage.h"
#include "image/TwoPassScale.h"
#include "platform/AppProfile.h"
#include "testutil/TempSettings.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace qn::canvas::import_ids;

namespace {

uint32_t Px(const CDib& dib, int x, int y)
{
    return dib.GetPixels()[size_t(y) * size_t(dib.GetStride()) + size_t(x)];
}

// Opaque, every pixel different: red runs with x, green with y.
CDib Gradient(int w, int h)
{
    CDib dib;
    dib.Create(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dib.GetPixels()[size_t(y) * size_t(dib.GetStride()) + size_t(x)]
                = 0xFF000000u | uint32_t(x * 255 / w) << 16 | uint32_t(y * 255 / h) << 8;
    return dib;
}

// The first pixel where two images differ, for the failure message.
::testing::AssertionResult SamePixels(const CDib& got, const CDib& want)
{
    if (got.GetWidth() != want.GetWidth() || got.GetHeight() != want.GetHeight())
        return ::testing::AssertionFailure() << "size " << got.GetWidth() << " x " << got.GetHeight()
                                             << ", want " << want.GetWidth() << " x " << want.GetHeight();
    for (int y = 0; y < got.GetHeight(); ++y)
        for (int x = 0; x < got.GetWidth(); ++x)
            if (Px(got, x, y) != Px(want, x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << std::hex
                                                     << Px(got, x, y) << ", want " << Px(want, x, y);
    return ::testing::AssertionSuccess();
}

// The window's core over a picture in a view of 400 x 300.
struct Window
{
    explicit Window(const CDib& picture, SImportSettings settings = {})
        : dlg(settings, true, false)
    {
        dlg.Area().UpdateLayout({ 400, 300 }, 16, false);
        dlg.Area().SetImage(picture);
        dlg.UpdateResult();
    }
    CImportFromImageDlg dlg;
};

} // namespace

TEST(ImportFromImage, ProportionalDestinations)
{
    struct Case
    {
        int sw, sh, iw, ih;
        RECT want;
    };
    const Case cases[] = {
        { 40, 20, 32, 32, { 0, 8, 32, 24 } }, // wider: bands above and below
        { 20, 40, 32, 32, { 8, 0, 24, 32 } }, // taller: bands left and right
        { 64, 64, 32, 32, { 0, 0, 32, 32 } },
        { 30, 10, 16, 24, { 0, 9, 16, 14 } }, // h' = 10 / 1.875 + 0.5 = 5
        { 1000, 1, 32, 32, {} }, // the area is thinner than a pixel of the icon
    };
    for (const Case& c : cases) {
        const RECT d = ProportionalDestination(c.sw, c.sh, c.iw, c.ih);
        EXPECT_EQ(d, c.want) << c.sw << " x " << c.sh << " into " << c.iw << " x " << c.ih;
    }
}

TEST(ImportFromImage, KeepProportionLeavesTransparentBands)
{
    // 40 x 20, the whole picture, Keep proportion, 32 x 32.
    Window w(Gradient(40, 20));
    ASSERT_TRUE(w.dlg.KeepsProportion());
    const CDib& result = w.dlg.Result();
    ASSERT_EQ(result.GetWidth(), 32);
    ASSERT_EQ(result.GetHeight(), 32);
    for (int x = 0; x < 32; ++x) {
        EXPECT_EQ(Px(result, x, 7) >> 24, 0u);
        EXPECT_EQ(Px(result, x, 8) >> 24, 255u);
        EXPECT_EQ(Px(result, x, 23) >> 24, 255u);
        EXPECT_EQ(Px(result, x, 24) >> 24, 0u);
    }
    // Without it the area fills the icon.
    w.dlg.OnKeepProportionButton();
    EXPECT_EQ(Px(w.dlg.Result(), 0, 0) >> 24, 255u);
}

TEST(ImportFromImage, FilterLevelsAndTheirCommands)
{
    struct Case
    {
        int command;
        double level;
    };
    const CDib picture = Gradient(300, 200);
    for (const Case c : { Case { kCmdFilterOff, 0.0 }, Case { kCmdFilterWeak, 0.4 },
             Case { kCmdFilterNormal, 0.7 }, Case { kCmdFilterStrong, 1.0 } }) {
        SCOPED_TRACE(c.level);
        Window w(picture);
        w.dlg.OnKeepProportionButton();
        w.dlg.OnFilterCommand(c.command);
        EXPECT_EQ(w.dlg.Level(), c.level);
        EXPECT_EQ(FilterCommandOfLevel(c.level), c.command);
        // The result is our resampler's, with the level as the filter's width.
        CDib want;
        want.Create(32, 32, false);
        picture.ResampleRectTo(&want, 0, 0, 300, 200, c.level, -1, -1, -1, -1, false, kResampleBilinear);
        EXPECT_TRUE(SamePixels(w.dlg.Result(), want));
    }
    // Off takes the nearest pixel: no colour that the picture does not hold.
    Window off(picture);
    off.dlg.OnKeepProportionButton();
    off.dlg.OnFilterCommand(kCmdFilterOff);
    const uint32_t* begin = picture.GetPixels();
    const uint32_t* end = begin + picture.GetStride() * picture.GetHeight();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_NE(std::find(begin, end, Px(off.dlg.Result(), x, y)), end) << x << ", " << y;
    // A dismissed menu keeps the level.
    off.dlg.OnFilterCommand(0);
    EXPECT_EQ(off.dlg.Level(), 0.0);

    for (const auto& [stored, want] : { std::pair { 0.0, 0.0 }, { 0.3, 0.3 }, { 0.6, 0.6 }, { 5.0, 1.0 },
             { -1.0, 0.0 }, { std::nan(""), 0.7 } })
        EXPECT_EQ(StoredFilterLevel(stored), want) << stored;
}

TEST(ImportFromImage, ADragCutsNearestAndTheReleaseFilters)
{
    const CDib picture = Gradient(300, 200);
    Window w(picture);
    w.dlg.OnKeepProportionButton();
    CImageAreaSelection& area = w.dlg.Area();
    const POINT o = area.GetImageOrigin();
    area.OnLButtonDown({ o.x + 10, o.y + 10 }, false);
    area.OnMouseMove({ o.x + 110, o.y + 90 });
    w.dlg.UpdateResult();
    CDib nearest, filtered;
    CutArea(picture, { 10, 10, 110, 90 }, 32, 32, false, 0.0, &nearest);
    CutArea(picture, { 10, 10, 110, 90 }, 32, 32, false, 0.7, &filtered);
    ASSERT_FALSE(SamePixels(nearest, filtered));
    EXPECT_TRUE(SamePixels(w.dlg.Result(), nearest));
    area.OnLButtonUp();
    w.dlg.UpdateResult();
    EXPECT_TRUE(SamePixels(w.dlg.Result(), filtered));
}

TEST(ImportFromImage, EqualFollowsTheAreaUpTo32)
{
    Window w(Gradient(300, 200));
    w.dlg.OnEqualButton();
    EXPECT_FALSE(w.dlg.IconSizeEditable());
    // The whole picture was selected: Equal cuts it to 32 x 32 at its corner.
    EXPECT_EQ(w.dlg.Area().GetSelection(), (RECT { 0, 0, 32, 32 }));
    CImageAreaSelection& area = w.dlg.Area();
    const POINT o = area.GetImageOrigin();
    area.OnLButtonDown({ o.x + 100, o.y + 100 }, false);
    area.OnMouseMove({ o.x + 120, o.y + 112 });
    area.OnLButtonUp();
    w.dlg.UpdateResult();
    EXPECT_EQ(w.dlg.Result().GetWidth(), 20);
    EXPECT_EQ(w.dlg.Result().GetHeight(), 12);
    EXPECT_EQ(w.dlg.Texts().iconWidth, "20");
    EXPECT_EQ(w.dlg.Texts().iconHeight, "12");
    area.OnLButtonDown({ o.x + 150, o.y + 150 }, false);
    area.OnMouseMove({ o.x + 250, o.y + 190 });
    area.OnLButtonUp();
    w.dlg.UpdateResult();
    EXPECT_EQ(w.dlg.Texts().areaWidth, "32");
    EXPECT_EQ(w.dlg.Texts().iconHeight, "32");
    // Set size with Equal resizes the area from its corner.
    w.dlg.OnSetSize(SideOfSizeCommand(kCmdSize16));
    EXPECT_EQ(w.dlg.Area().GetSelection(), (RECT { 150, 150, 166, 166 }));
    EXPECT_EQ(w.dlg.Result().GetWidth(), 16);
}

TEST(ImportFromImage, IconSizesStayWithin1To32)
{
    Window w(Gradient(100, 100));
    struct Case
    {
        const char* typed;
        int want;
    };
    for (const Case c : { Case { "016", 16 }, Case { "0", 1 }, Case { "50", 32 }, Case { "-3", 1 },
             Case { "", 1 }, Case { "0x10", 16 }, Case { "010", 10 }, Case { " 24", 24 } }) {
        w.dlg.Texts().iconWidth = c.typed;
        w.dlg.UpdateResult();
        EXPECT_EQ(w.dlg.Result().GetWidth(), c.want) << c.typed;
        EXPECT_EQ(w.dlg.Texts().iconWidth, std::to_string(c.want)) << c.typed;
    }
    // The upper arrow adds one, never past 32; the lower one never below 1.
    w.dlg.Texts().iconHeight = "31";
    w.dlg.OnIconSizeArrow(true, -1);
    w.dlg.OnIconSizeArrow(true, -1);
    EXPECT_EQ(w.dlg.Texts().iconHeight, "32");
    w.dlg.Texts().iconHeight = "1";
    w.dlg.OnIconSizeArrow(true, 1);
    EXPECT_EQ(w.dlg.Texts().iconHeight, "1");
    w.dlg.Texts().iconHeight = "0x10";
    w.dlg.OnIconSizeArrow(true, -1);
    EXPECT_EQ(w.dlg.Texts().iconHeight, "17");
    w.dlg.OnSetSize(SideOfSizeCommand(kCmdSize24));
    EXPECT_EQ(w.dlg.Result().GetWidth(), 24);
    EXPECT_EQ(w.dlg.Result().GetHeight(), 24);
}

TEST(ImportFromImage, AreaArrows)
{
    Window w(Gradient(100, 80));
    w.dlg.Area().SetSelection({ 10, 10, 50, 40 }, 0, {}, false);
    w.dlg.OnAreaArrow(kAreaX, -1);
    w.dlg.OnAreaArrow(kAreaY, 1);
    w.dlg.OnAreaArrow(kAreaWidth, -5);
    w.dlg.OnAreaArrow(kAreaHeight, 2);
    EXPECT_EQ(w.dlg.Area().GetSelection(), (RECT { 11, 9, 56, 37 }));
    EXPECT_EQ(w.dlg.Texts().areaX, "11");
    EXPECT_EQ(w.dlg.Texts().areaWidth, "45");
    // Pushed against the right edge the area narrows one column per step.
    w.dlg.Area().SetSelection({ 60, 0, 100, 10 }, 0, {}, false);
    w.dlg.OnAreaArrow(kAreaX, -1);
    EXPECT_EQ(w.dlg.Area().GetSelection(), (RECT { 61, 0, 100, 10 }));
}

TEST(ImportFromImage, NoPictureNoResult)
{
    CImportFromImageDlg dlg(SImportSettings {}, true, false);
    dlg.UpdateResult();
    EXPECT_EQ(dlg.Result().GetWidth(), 0);
}

TEST(ImportFromImage, SettingsReadBackWithinTheirRanges)
{
    qn::test::TempSettings settings;
    // Nothing stored: the defaults, with the icon size within 32.
    SImportSettings s = SImportSettings::Load();
    EXPECT_EQ(s.level, 0.7);
    EXPECT_EQ(s.iconWidth, 32);
    EXPECT_TRUE(s.keepProportion);
    EXPECT_EQ(s.masks, "*.png,*.bmp,*.gif,*.jpg,*.tif,*.webp,*.exe,*.dll,*.mun,*.scr");

    WriteProfileString(kImportSection, "Bilinear level", "0.45");
    WriteProfileInt(kImportSection, "Icon size x", 48);
    WriteProfileInt(kImportSection, "Icon size y", 0);
    WriteProfileInt(kImportSection, "Open action", 4);
    s = SImportSettings::Load();
    EXPECT_EQ(s.level, 0.45) << "used as read, not as the nearest level the menu offers";
    EXPECT_EQ(FilterCommandOfLevel(s.level), kCmdFilterWeak);
    EXPECT_EQ(CImportFromImageDlg(s, true, false).Level(), 0.45);
    EXPECT_EQ(s.iconWidth, 32);
    EXPECT_EQ(s.iconHeight, 1);
    EXPECT_EQ(s.openAction, kImportNewObject);

    // A picture from the caller starts with "add as image to list"; a file keeps the stored action.
    EXPECT_EQ(CImportFromImageDlg(s, true, false).GetOpenAction(), kImportAddImage);
    EXPECT_EQ(CImportFromImageDlg(s, false, false).GetOpenAction(), kImportNewObject);
    EXPECT_FALSE(CImportFromImageDlg(s, true, false).OpenActionFixed());
    // While the library window shows a file that is no icon library the action stays as it
    // starts: "add as image to list" for a picture, "insert as selection" for a file.
    const CImportFromImageDlg pasted(s, true, false, true);
    EXPECT_EQ(pasted.GetOpenAction(), kImportAddImage);
    EXPECT_TRUE(pasted.OpenActionFixed());
    EXPECT_EQ(CImportFromImageDlg(s, false, true, true).GetOpenAction(), kImportAsSelection);

    s.level = 1.0;
    s.masks = "*.png";
    s.Save(false);
    EXPECT_EQ(GetProfileString(kImportSection, "Bilinear level"), "1");
    EXPECT_EQ(GetProfileString(kImportSection, "Masks", "none"), "none")
        << "only the browse mode stores its masks";
    s.Save(true);
    EXPECT_EQ(GetProfileString(kImportSection, "Masks"), "*.png");
}

TEST(ImportFromImage, ChangingTheActionBringsEqualBack)
{
    SImportSettings stored;
    stored.equal = true;
    Window w(Gradient(100, 100), stored);
    EXPECT_TRUE(w.dlg.IsEqual());
    w.dlg.OnEqualButton();
    EXPECT_FALSE(w.dlg.IsEqual());
    w.dlg.OnOpenActionChanged(kImportAsSelection);
    EXPECT_TRUE(w.dlg.IsEqual());
    EXPECT_EQ(w.dlg.GetOpenAction(), kImportAsSelection);
    EXPECT_EQ(w.dlg.Area().GetSelection().right, 32);
}
