/*
 * Tests the icon document class CQuindelDlg through DocumentFixture, which pairs the document
 * (f.doc) with a fake host. The host records the caption, message boxes, shown properties lines
 * and preview stops, and gives scripted answers to questions. MakeDocument rebuilds the image list
 * from square sides and depths, and the tests read the results back through the document's own
 * methods and fields. They cover image lookup with wildcards, the image limit, hotspot scaling,
 * document type commands and the animated cursor lines, stopping the preview, the save prompt and
 * the startup update setting.
 */
#include "app/CommandIds.h"
#include "app/FakeDocumentHost.h"
#include "app/MainTimers.h"
#include "platform/AppProfile.h"
#include "support/TextFormat.h"

#include <functional>
#include <gtest/gtest.h>

using namespace qn::app;
using qn::test::DocumentFixture;

namespace {

// One image to create: its side is used for both width and height, plus its bit depth.
struct SSlot
{
    int side;
    unsigned depth;
};

// Clears the image list, adds each slot in order, then selects image 0.
void MakeDocument(DocumentFixture& f, std::initializer_list<SSlot> slots)
{
    f.doc.m_nImageCount = 0;
    f.doc.m_nCurrentImage = 0;
    for (const SSlot& s : slots)
        ASSERT_TRUE(f.doc.AddImage(s.side, s.side, s.depth, nullptr, false));
    // Set to -1 first, so SelectImage(0) starts from no current image rather than from image 0.
    f.doc.m_nCurrentImage = -1;
    f.doc.SelectImage(0);
}

TEST(QuindelDlgTest, NewDocumentHoldsOne32x32TrueColourImage)
{
    DocumentFixture f;
    EXPECT_EQ(f.doc.GetImageCount(), 1);
    EXPECT_EQ(f.doc.FindImage(32, 32, 32), 0);
    EXPECT_FALSE(f.doc.m_bModified);
    EXPECT_TRUE(f.doc.m_bUntitled);
    EXPECT_EQ(f.doc.GetAlphaLevel(), 85);
}

// A new document is named in the caption by the name its first save proposes, whatever
// file was open before.
TEST(QuindelDlgTest, NewDocumentNamesItselfInTheCaption)
{
    DocumentFixture f;
    f.doc.m_strFileName = "earlier";
    for (const auto& [type, caption] : { std::pair { kDocumentIcon, "new.ico - Quindel Nemi" },
             std::pair { kDocumentCursor, "new.cur - Quindel Nemi" },
             std::pair { kDocumentAniCursor, "new.ani - Quindel Nemi" } }) {
        f.doc.NewDocument(type);
        EXPECT_EQ(f.host.caption, caption);
    }
}

// The images are 0:32x32x32, 1:16x16x32, 2:32x32x8, 3:48x48x32, 4:16x16x32, 5:24x24x4. 16x16 at 32
// bits matches 1 and 4 and gives 4; all wildcards give 5; 32 wide at 8 bits gives 2.
TEST(QuindelDlgTest, FindImageTakesTheLastMatchAndNegativeMatchesAnything)
{
    DocumentFixture f;
    MakeDocument(f, { { 32, 32 }, { 16, 32 }, { 32, 8 }, { 48, 32 }, { 16, 32 }, { 24, 4 } });
    struct Case
    {
        int w, h, d, expected;
    } cases[] = {
        { 16, 16, 32, 4 },
        { 16, 16, -1, 4 },
        { -1, -1, -1, 5 },
        { 32, -1, 8, 2 },
        { -1, -1, 32, 4 },
        { 64, 64, 32, -1 },
        { 16, 16, 8, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.doc.FindImage(c.w, c.h, c.d), c.expected) << c.w << "x" << c.h << " d" << c.d;
}

TEST(QuindelDlgTest, AddImageRefusesThe257thImageWithAMessage)
{
    DocumentFixture f;
    // The fixture already holds one image, so this loop fills the document to kMaxImages.
    for (int i = 1; i < kMaxImages; ++i)
        ASSERT_TRUE(f.doc.AddImage(16, 16, 32, nullptr, false));
    EXPECT_EQ(f.doc.GetImageCount(), kMaxImages);
    EXPECT_TRUE(f.host.messages.empty());
    // The refused add asks for a message, and exactly one is shown; the silent adds before it
    // showed none.
    EXPECT_FALSE(f.doc.AddImage(16, 16, 32, nullptr, true));
    EXPECT_EQ(f.doc.GetImageCount(), kMaxImages);
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_NE(f.host.messages[0].text.find("256"), std::string::npos);
}

// The hotspot is scaled by pixel centres and then truncated: (47+0.5)*64/96 = 31.67 gives 31, and
// 47.5*24/96 = 11.875 gives 11. Back up, 31 on 32 pixels gives 31.5*96/32 = 94.5, so 94.
TEST(QuindelDlgTest, SettingAHotspotScalesItToTheOtherSizes)
{
    DocumentFixture f;
    f.doc.ApplyDocumentType(kDocumentCursor);
    MakeDocument(f, { { 96, 32 }, { 64, 32 }, { 48, 32 }, { 32, 32 }, { 24, 32 }, { 96, 8 } });
    // Image 0 is current, so 47,47 is set on the 96-pixel image and scaled to the rest; the 8-bit
    // 96-pixel image keeps 47.
    f.doc.SetHotspot(47, 47);
    const int expected[] = { 47, 31, 23, 15, 11, 47 };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f.doc.GetImageHotspot(i).x, expected[i]) << i;
        EXPECT_EQ(f.doc.GetImageHotspot(i).y, expected[i]) << i;
    }
    f.doc.SelectImage(3);
    EXPECT_EQ(f.doc.m_nHotspotX, 15) << "the current image's own hotspot is shown";
    f.doc.SetHotspot(200, -4);
    EXPECT_EQ(f.doc.GetImageHotspot(3).x, 31) << "clamped into the image";
    EXPECT_EQ(f.doc.GetImageHotspot(3).y, 0);
    EXPECT_EQ(f.doc.GetImageHotspot(0).x, 94) << "the last pixel's centre lies in pixel 94 of 96";
}

// The properties command shows nothing for an icon. Switching to a cursor replaces kNoHotspot with
// 0, and the animated cursor lines come from the slot rates.
TEST(QuindelDlgTest, DocumentTypeCommandsAndPropertiesLines)
{
    DocumentFixture f;
    f.doc.m_nHotspotX = kNoHotspot;
    f.doc.SetDocumentType(kCmdAniProperties);
    EXPECT_TRUE(f.host.shownLines.empty()) << "no properties for an icon";
    f.doc.SetDocumentType(kCmdTypeCursor);
    EXPECT_EQ(f.doc.m_nDocumentType, kDocumentCursor);
    EXPECT_EQ(f.doc.m_nHotspotX, 0) << "a cursor always has a hotspot";
    f.doc.SetDocumentType(kCmdTypeAniCursor);
    ASSERT_EQ(f.doc.m_nDocumentType, kDocumentAniCursor);
    // A jiffy counts as long as the preview plays it; the duration is cut to hundredths.
    struct Case
    {
        std::vector<unsigned> rates;
        const char* duration;
        const char* frames;
    } cases[] = {
        { { 10, 10, 0 }, "Target duration: 0.32", "Frames: 2" },
        { { 60, 40 }, "Target duration: 1.62", "Frames: 2" },
        { { 1 }, "Target duration: 0.01", "Frames: 1" },
        { { 0 }, "Target duration: 0", "Frames: 0" },
    };
    for (const Case& c : cases) {
        // Count and rates are written directly, bypassing AddImage; the Frames line counts only
        // the nonzero rates, so {10,10,0} gives 2 and {0} gives 0.
        f.doc.m_nImageCount = int(c.rates.size());
        uint32_t playedMs = 0;
        for (size_t i = 0; i < c.rates.size(); ++i) {
            f.doc.m_slots[i].rate = c.rates[i];
            playedMs += FrameTimeMs(c.rates[i]);
        }
        EXPECT_EQ(f.doc.DurationLine(), c.duration);
        // playedMs/10 is an integer division, which cuts the time to hundredths before dividing by
        // 100.0.
        EXPECT_EQ(f.doc.DurationLine(), FormatText("Target duration: %g", { playedMs / 10 / 100.0 }))
            << "the line says how long the preview plays";
        EXPECT_EQ(f.doc.FramesLine(), c.frames);
    }
    // The fixture's host answers the properties dialog, and its edited title and author are stored
    // in the document.
    f.doc.SetDocumentType(kCmdAniProperties);
    EXPECT_EQ(f.doc.m_strAniTitle, "edited title");
    EXPECT_EQ(f.doc.m_strAniAuthor, "edited author");
}

// The preview steps through the images by index: whatever changes their number stops it first.
TEST(QuindelDlgTest, EveryChangeOfTheImageCountStopsThePreview)
{
    // Each case makes a fresh three-image animated cursor and answers yes to any question it asks.
    struct Case
    {
        const char* name;
        std::function<void(CQuindelDlg&)> change;
    } cases[] = {
        { "new icon", [](CQuindelDlg& doc) { doc.NewDocument(kDocumentIcon); } },
        { "new animated cursor", [](CQuindelDlg& doc) { doc.NewDocument(kDocumentAniCursor); } },
        { "add", [](CQuindelDlg& doc) { doc.AddImage(16, 16, 32, nullptr, false); } },
        { "duplicate", [](CQuindelDlg& doc) { doc.DuplicateImage(); } },
        { "more formats", [](CQuindelDlg& doc) { doc.Create8BitFormats(); } },
        { "delete", [](CQuindelDlg& doc) { doc.DeleteSelectedImages({ 1 }); } },
    };
    for (const Case& c : cases) {
        DocumentFixture f;
        MakeDocument(f, { { 32, 32 }, { 32, 32 }, { 32, 32 } });
        f.doc.SetDocumentType(kCmdTypeAniCursor);
        f.host.answers = { IDYES };
        // Reset after SetDocumentType, so only stops caused by the change itself are counted.
        f.host.previewStops = 0;
        c.change(f.doc);
        // The count must really change, so the stop is tied to an actual change of the image
        // number.
        EXPECT_NE(f.doc.GetImageCount(), 3) << c.name;
        EXPECT_GT(f.host.previewStops, 0) << c.name;
    }
}

// An unmodified document returns true without asking. Cancel returns false and keeps it modified;
// No returns true and clears the flag.
TEST(QuindelDlgTest, QuerySaveDocumentAsksOnlyWhenModifiedAndCancelStops)
{
    DocumentFixture f;
    EXPECT_TRUE(f.doc.QuerySaveDocument());
    EXPECT_TRUE(f.host.messages.empty());
    qn::test::EditDocument(f.doc);
    f.host.answers = { IDCANCEL };
    EXPECT_FALSE(f.doc.QuerySaveDocument());
    EXPECT_TRUE(f.doc.m_bModified);
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].text, "Icon have been modified. Save file?");
    EXPECT_EQ(f.host.messages[0].buttons, kButtonsYesNoCancel);
    f.host.answers = { IDNO };
    EXPECT_TRUE(f.doc.QuerySaveDocument());
    EXPECT_FALSE(f.doc.m_bModified);
}

TEST(QuindelDlgTest, CheckUpdateAtStartupStoresOnlyNonNegativeValues)
{
    DocumentFixture f;
    // -1 only reads the stored value, 1 before anything is stored; 0 is stored and returned, and
    // the next read gives 0.
    EXPECT_EQ(CQuindelDlg::CheckUpdateAtStartup(-1), 1);
    EXPECT_EQ(CQuindelDlg::CheckUpdateAtStartup(0), 0);
    EXPECT_EQ(CQuindelDlg::CheckUpdateAtStartup(-1), 0);
}

} // namespace
