/*
 * Drives CQuindelDlg::OpenFromIconDialog through the scripted host. A test builds CIconInfo
 * records in memory, or finds them in real files with CIconSearch, puts them into an
 * SIconSearchChoice, and lets the fake search window hand that choice to the document. The Choice
 * owns the records while choice.items holds raw pointers to them, so it must outlive the call. The
 * checks then read the document's images, index, flags, histories and the host's recorded
 * messages. As the cases show, action 1 adds to the document and action 0 replaces it.
 */
#include "app/FakeDocumentHost.h"
#include "app/Globals.h"
#include "iconfiles/IconBytes.h"
#include "iconfiles/AniFile.h"
#include "iconfiles/IconInfo.h"
#include "iconfiles/IconSearch.h"
#include "iconfiles/ToolRunner.h"
#include "testutil/TempDir.h"

#include <fstream>
#include <stop_token>
#include <gtest/gtest.h>

using namespace qn::app;
using qn::test::DocumentFixture;

namespace {

// Every pixel gets the same colour, so a test can tell which record an image came from by its
// first pixel; the folder is always /icons/.
std::unique_ptr<CIconInfo> Record(const std::string& file, uint32_t kind, int side, int bits, uint32_t colour)
{
    auto r = std::make_unique<CIconInfo>();
    r->m_strFolder = "/icons/";
    r->m_strFileName = file;
    r->m_nKind = kind;
    r->m_nWidth = r->m_nHeight = side;
    r->m_nBitCount = bits;
    r->m_pPixels = std::make_unique<uint32_t[]>(static_cast<size_t>(side * side));
    std::fill_n(r->m_pPixels.get(), side * side, colour);
    return r;
}

// Keeps ownership in owned and the same pointers in choice.items, in the order added. Moving a
// unique_ptr into the vector never moves the record itself, so those pointers stay valid as more
// records are added.
struct Choice
{
    std::vector<std::unique_ptr<CIconInfo>> owned;
    SIconSearchChoice choice;

    // Returns the stored record so a test can still change it after adding, as the hotspot loop
    // does.
    CIconInfo* Add(std::unique_ptr<CIconInfo> r)
    {
        choice.items.push_back(r.get());
        owned.push_back(std::move(r));
        return owned.back().get();
    }
};

// First pixel of image index; records are solid, so this identifies the source record.
uint32_t PixelOf(const CQuindelDlg& doc, int index)
{
    return doc.GetImage(index)->GetPixels()[0];
}

} // namespace

TEST(IconSearchOpen, ChosenCursorsAddedTakeTheFirstOnesHotspot)
{
    DocumentFixture f;
    Choice c;
    // Three 32-pixel cursors with hotspots (4,9), (5,9) and (6,9) and colours ending in 10, 11 and
    // 12. Only the first one's hotspot is expected to become the document's.
    for (int i = 0; i < 3; ++i) {
        CIconInfo* r = c.Add(Record("arrows.cur", kIconKindCursor, 32, 32, 0xFF000010u + i));
        r->m_nHotspotX = 4 + i;
        r->m_nHotspotY = 9;
    }
    c.choice.action = 1;
    c.choice.workingFolder = "/icons/";
    f.host.searchAvailable = true;
    f.host.iconChoice = &c.choice;
    EXPECT_TRUE(f.doc.OpenFromIconDialog(""));
    ASSERT_EQ(f.doc.GetImageCount(), 4);
    // The new document's own image stays at index 0, and the current image moves to the first one
    // added.
    EXPECT_EQ(f.doc.GetCurrentIndex(), 1);
    EXPECT_EQ(f.doc.m_nDocumentType, kDocumentCursor);
    EXPECT_EQ(f.doc.m_nHotspotX, 4);
    EXPECT_EQ(f.doc.m_nHotspotY, 9);
    // The last image, index 3, must carry the third record's colour, so the choice's order is
    // kept.
    EXPECT_EQ(PixelOf(f.doc, 3), 0xFF000012u);
    EXPECT_TRUE(f.doc.m_bModified);
    EXPECT_EQ(g_lastWorkingFolder, "/icons/");
    // The source file, as folder plus file name, goes to the cursor history.
    EXPECT_EQ(f.doc.m_cursorsHistory.GetAt(0), "/icons/arrows.cur");
}

TEST(IconSearchOpen, AnIconOutOfAnExecutableReplacesTheDocumentAndStaysUntitled)
{
    DocumentFixture f;
    Choice c;
    c.Add(Record("Shell32.dll", kIconKindIcon | kIconKindResource, 16, 8, 0xFF112233));
    c.Add(Record("Shell32.dll", kIconKindIcon | kIconKindResource, 48, 32, 0xFF445566)); // too large
    c.Add(Record("Shell32.dll", kIconKindIcon | kIconKindResource, 32, 32, 0xFF778899));
    f.host.searchAvailable = true;
    f.host.iconChoice = &c.choice;
    EXPECT_TRUE(f.doc.OpenFromIconDialog(""));
    // The 48-pixel record is dropped, leaving two images, and the first keeps its 8-bit depth.
    ASSERT_EQ(f.doc.GetImageCount(), 2);
    EXPECT_EQ(f.doc.GetImage(0)->GetWidth(), 16);
    EXPECT_EQ(f.doc.GetImageDepth(0), 8u);
    EXPECT_EQ(PixelOf(f.doc, 1), 0xFF778899u);
    EXPECT_EQ(f.doc.GetCurrentIndex(), 0);
    EXPECT_EQ(f.doc.m_nDocumentType, kDocumentIcon);
    EXPECT_TRUE(f.doc.m_bUntitled) << "Save asks for a name";
    EXPECT_FALSE(f.doc.m_bModified);
    // The name is the file name without its extension, and the caption is built from it. The full
    // path goes to the executables history, while the document stays untitled.
    EXPECT_EQ(f.doc.m_strFileName, "Shell32");
    EXPECT_EQ(f.host.caption, "Shell32 - Quindel Nemi");
    EXPECT_EQ(f.doc.m_executablesHistory.GetAt(0), "/icons/Shell32.dll");
}

TEST(IconSearchOpen, NothingSmallEnoughOrCancelLeavesTheDocument)
{
    DocumentFixture f;
    f.doc.GetImage(0)->Fill(0xFF0000FF);
    Choice c;
    c.Add(Record("big.ico", kIconKindIcon, 48, 32, 0xFF445566));
    f.host.searchAvailable = true;
    f.host.iconChoice = &c.choice;
    // The only record is 48 pixels, so nothing can be taken and the call fails. The null choice
    // set next then stands for Cancel.
    EXPECT_FALSE(f.doc.OpenFromIconDialog(""));
    f.host.iconChoice = nullptr;
    EXPECT_FALSE(f.doc.OpenFromIconDialog(""));
    // Neither failure may touch the document: one image, still the colour filled in above.
    EXPECT_EQ(f.doc.GetImageCount(), 1);
    EXPECT_EQ(PixelOf(f.doc, 0), 0xFF0000FFu);
}

// The window searches the working folder, or the current one while there is none; closed
// without a choice it leaves the program in the folder it opened on.
TEST(IconSearchOpen, CancelLeavesTheWorkingFolderAtTheRootTheWindowOpenedOn)
{
    const std::string current = std::filesystem::current_path().string();
    // current_path may or may not end in a slash; the expected folder always does.
    const std::string currentRoot = current.back() == '/' ? current : current + "/";
    struct Case
    {
        const char* before;
        std::string expected;
    };
    // After Cancel, an empty working folder must become the current directory, and a set folder
    // must stay itself; both are checked in the window and in the global.
    for (const Case& c : { Case { "", currentRoot }, Case { "/icons/", "/icons/" } }) {
        DocumentFixture f;
        g_lastWorkingFolder = c.before;
        f.host.searchAvailable = true;
        f.host.iconChoice = nullptr;
        EXPECT_FALSE(f.doc.OpenFromIconDialog(""));
        EXPECT_EQ(f.host.searchFolder, c.expected) << c.before;
        EXPECT_EQ(g_lastWorkingFolder, c.expected) << c.before;
    }
}

TEST(IconSearchOpen, WithAForeignLibraryAChosenImageReplacesTheFirstOfItsFormat)
{
    DocumentFixture f;
    // Two 32-pixel 4-bit images follow the new document's first. The test expects image 1 to be
    // replaced and image 2 left alone, so the count stays at three.
    f.doc.AddImage(32, 32, 4, nullptr, false);
    f.doc.AddImage(32, 32, 4, nullptr, false);
    Choice c;
    c.Add(Record("app.exe", kIconKindIcon | kIconKindResource, 32, 4, 0xFF808000));
    f.host.libraryOpen = f.host.libraryForeign = true;
    f.host.searchAvailable = true;
    f.host.iconChoice = &c.choice;
    EXPECT_TRUE(f.doc.OpenFromIconDialog(""));
    // With a foreign library open, the search window is expected to be asked to try opening.
    EXPECT_TRUE(f.host.searchTryOpen);
    EXPECT_EQ(f.doc.GetImageCount(), 3);
    EXPECT_EQ(PixelOf(f.doc, 1), 0xFF808000u);
    EXPECT_NE(PixelOf(f.doc, 2), 0xFF808000u);
    // No image of that format: nothing changes.
    c.owned[0]->m_nBitCount = 8;
    // Cleared first so the check can prove that finding no matching format does not mark the
    // document modified.
    f.doc.m_bModified = false;
    EXPECT_FALSE(f.doc.OpenFromIconDialog(""));
    EXPECT_FALSE(f.doc.m_bModified);
}

TEST(IconSearchOpen, AFileWithoutIconsIsReportedBeforeTheWindowOpens)
{
    DocumentFixture f;
    qn::test::TempDir dir;
    const std::string text = (dir / "notes.dll").string();
    std::ofstream(text) << "no icons here";
    const std::string icon = (dir / "one.ico").string();
    qn::test::WriteBytes(icon, qn::test::MakeIconFile({ { 16, 16 } }));
    // The text file is put in the executables history so the test can see the failed load remove
    // it.
    f.doc.m_executablesHistory.Add(text);
    f.host.searchAvailable = true;
    // Loading a file without icons and searching a missing path both fail with one message each,
    // before any search window opens.
    EXPECT_FALSE(f.doc.LoadFile(text, false));
    EXPECT_FALSE(f.doc.OpenFromIconDialog((dir / "gone.exe").string()));
    EXPECT_TRUE(f.host.searched.empty());
    ASSERT_EQ(f.host.messages.size(), 2u);
    // The file by its name, and why it holds none.
    EXPECT_EQ(f.host.messages[0].text,
        "Sorry, icons not found in this file!\n\n'notes.dll'\n"
        "It is no icon, cursor, animated cursor, icon library or executable.");
    EXPECT_EQ(f.host.messages[1].text, "Sorry, file 'gone.exe' not found!");
    EXPECT_EQ(f.doc.m_executablesHistory.GetCount(), 0);
    // A real icon file is passed straight to the search window, which records its path.
    f.doc.OpenFromIconDialog(icon);
    EXPECT_EQ(f.host.searched, std::vector<std::string> { icon });
}

// An animated cursor cut short (its first half) opens from the search as the search lists it:
// the frames it holds whole, with the message that says how many of its images it lost.
TEST(IconSearchOpen, AnAnimatedCursorCutShortOpensAsTheSearchListsIt)
{
    DocumentFixture f;
    qn::test::TempDir dir;
    CDib frames[4];
    const CDib* views[4];
    const uint32_t bits[] = { 32, 32, 32, 32 };
    uint32_t rates[] = { 5, 6, 7, 8 };
    for (int i = 0; i < 4; ++i) {
        frames[i].Create(32, 32, true);
        frames[i].Fill(0xFF203040u + uint32_t(i));
        views[i] = &frames[i];
    }
    const auto path = dir / "walk.ani";
    // Four 32-pixel frames with distinct colours are written as an animated cursor, then the file
    // is cut to half its bytes.
    ASSERT_TRUE(WriteAniFile(path.string(), views, bits, rates, 4, kCursorType, 1, 1, "", "", {}));
    std::vector<uint8_t> bytes = qn::test::ReadBytes(path);
    bytes.resize(bytes.size() / 2);
    qn::test::WriteBytes(path, bytes);

    SIconSearchQuery query;
    query.root = dir.path().string() + "/";
    Choice c;
    std::stop_source stop;
    // Run finishes before the checks, and the callback hands each found record to the Choice. The
    // damaged file must still be listed once, with its first frame's pixels.
    CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) { c.Add(std::move(info)); }).Run();
    ASSERT_EQ(c.choice.items.size(), 1u);
    ASSERT_TRUE(c.choice.items[0]->m_pPixels);
    EXPECT_EQ(c.choice.items[0]->m_pPixels[0], 0xFF203040u);

    c.choice.action = 0;
    f.host.searchAvailable = true;
    f.host.iconChoice = &c.choice;
    EXPECT_TRUE(f.doc.OpenFromIconDialog(""));
    ASSERT_EQ(f.doc.GetImageCount(), 1);
    EXPECT_EQ(PixelOf(f.doc, 0), 0xFF203040u);
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].text,
        "'walk.ani' is damaged: only 1 of its 4 images could be read. Saving it writes only these.");
}

// A found icon takes the first of its images, in order, as many as the document has room for;
// the user is told once how many did not come over. Images larger than 32 pixels are never
// taken and are not counted.
TEST(IconSearchOpen, ImagesPastTheDocumentsRoomAreTold)
{
    struct Case
    {
        int before; // images of the document before
        int chosen; // images of up to 32 pixels the icon has
        int action;
        int taken;
        const char* message; // empty: none
    };
    // Room is 256 minus the images already there, and only records of up to 32 pixels count. For
    // example, 250 before with 10 chosen takes 6 and reports the last 4. Replacing (action 0)
    // frees all 256 places, so 300 chosen takes 256 and reports 44.
    const Case cases[] = {
        { 246, 10, 1, 10, "" },
        { 250, 10, 1, 6,
            "The chosen icon of 'Shell32.dll' has 10 images of up to 32 pixels, and the document had room "
            "for only 6 of them (a document holds at most 256 images). The last 4 were not opened." },
        { 255, 2, 1, 1,
            "The chosen icon of 'Shell32.dll' has 2 images of up to 32 pixels, and the document had room "
            "for only 1 of them (a document holds at most 256 images). The last one was not opened." },
        { 256, 3, 1, 0,
            "The document already holds 256 images, as many as it can: nothing of the chosen icon of "
            "'Shell32.dll' was opened." },
        { 40, 256, 0, 256, "" },
        { 40, 300, 0, 256,
            "The chosen icon of 'Shell32.dll' has 300 images of up to 32 pixels, and the document had room "
            "for only 256 of them (a document holds at most 256 images). The last 44 were not opened." },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.before) + " + " + std::to_string(test.chosen));
        DocumentFixture f;
        // The new document already has one image, so the loop stops at before images; the last of
        // them is coloured so the test can see it survive.
        for (int i = 1; i < test.before; ++i)
            ASSERT_TRUE(f.doc.AddImage(16, 16, 32, nullptr, false));
        f.doc.GetImage(test.before - 1)->Fill(0xFF0000FFu);
        f.doc.m_bModified = false;
        Choice c;
        // A 48-pixel record slipped in after the first must be skipped without counting in the
        // message or shifting the colours of the ones after it.
        for (int i = 0; i < test.chosen; ++i) {
            c.Add(Record("Shell32.dll", kIconKindIcon | kIconKindResource, 32, 32, 0xFF100000u + uint32_t(i)));
            if (i == 0)
                c.Add(Record("Shell32.dll", kIconKindIcon | kIconKindResource, 48, 32, 0xFF445566u));
        }
        c.choice.action = test.action;
        f.host.searchAvailable = true;
        f.host.iconChoice = &c.choice;
        EXPECT_EQ(f.doc.OpenFromIconDialog(""), test.taken > 0);

        // Adding keeps every earlier image; replacing keeps none.
        const int kept = test.action == 1 ? test.before : 0;
        ASSERT_EQ(f.doc.GetImageCount(), kept + test.taken);
        if (kept > 0) {
            EXPECT_EQ(PixelOf(f.doc, kept - 1), 0xFF0000FFu);
        }
        for (int i = 0; i < test.taken; ++i)
            ASSERT_EQ(PixelOf(f.doc, kept + i), 0xFF100000u + uint32_t(i)) << i;
        if (test.taken > 0) {
            EXPECT_EQ(f.doc.GetCurrentIndex(), kept);
        } else {
            EXPECT_FALSE(f.doc.m_bModified);
        }
        if (*test.message) {
            ASSERT_EQ(f.host.messages.size(), 1u);
            EXPECT_EQ(f.host.messages[0].text, test.message);
            EXPECT_EQ(f.host.messages[0].icon, kIconInformation);
        } else {
            // The streamed text is built only when the check fails, that is when messages is not
            // empty, so messages[0] is then in range.
            EXPECT_TRUE(f.host.messages.empty()) << f.host.messages[0].text;
        }
    }
}

// An icon or cursor file chosen in the search replaces the document and stays the document's
// file; every entry of it the document did not take (larger than 32 pixels, hidden by a filter or
// left out of the choice) is kept and written back in its place by a save over the file, unchanged,
// as icotool reads it. The user hears once how many were kept. A cursor asks for a name.
TEST(IconSearchOpen, AFilesEntriesNotTakenAreSavedBackInTheirPlaces)
{
    // The save check lists the written file with icotool, so the test is skipped without the
    // tools.
    if (!qn::test::ToolPresent("/usr/bin/icotool") || !qn::test::ToolPresent("/usr/bin/wrestool"))
        GTEST_SKIP() << "icoutils missing";
    struct Case
    {
        const char* what;
        const char* file;
        uint32_t queryMask; // the search window's filters
        std::vector<int> chosenSides; // of the images shown: those chosen; empty: all shown
        std::vector<int> taken; // sides of the document's images
        const char* message; // empty: none
        bool untitled;
    };
    const std::string keptText = " images that were not opened: images not chosen or not shown in the search, "
                                 "larger than 32 pixels, or in a form this program does not edit. They are kept "
                                 "and saved back unchanged in their places, but they cannot be edited.";
    const uint32_t everything = kSearchEverything;
    const uint32_t only16and24 = kSearchIcons | kSearchCursors | kSearchSize16 | kSearchSize24 | kSearchDepth32;
    const Case cases[] = {
        { "a whole icon", "four.ico", everything, {}, { 16, 32, 24 },
            "'four.ico' holds one image larger than 32 pixels or in a form this program does not edit. It is "
            "kept and saved back unchanged, but it cannot be edited.",
            false },
        { "filtered", "four.ico", only16and24, {}, { 16, 24 }, "", false },
        { "one image chosen", "four.ico", everything, { 32 }, { 32 }, "", false },
        { "a cursor", "four.cur", everything, {}, { 16, 32, 24 }, "", true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        DocumentFixture f;
        qn::test::TempDir dir;
        const bool cursor = std::string(test.file).ends_with(".cur");
        const std::vector<qn::test::TestImage> images
            = { { 48, 48, 0xFF480000 }, { 16, 16, 0xFF160000 }, { 32, 32, 0xFF320000 }, { 24, 24, 0xFF240000 } };
        const auto path = dir / test.file;
        qn::test::WriteBytes(path, qn::test::MakeIconFile(images, cursor ? 2 : 1, 3, 4));

        SIconSearchQuery query;
        query.root = dir.path().string() + "/";
        query.queryMask = test.queryMask;
        std::vector<std::unique_ptr<CIconInfo>> found;
        std::stop_source stop;
        CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) { found.push_back(std::move(info)); })
            .Run();
        Choice c;
        // Only records whose width is in chosenSides go into the choice; an empty list takes
        // everything the search showed.
        for (auto& info : found)
            if (test.chosenSides.empty()
                || std::count(test.chosenSides.begin(), test.chosenSides.end(), info->m_nWidth))
                c.Add(std::move(info));
        // Without a fixed message, a full unfiltered choice expects none, and anything narrower
        // expects the count of kept entries, 4 minus those taken. For example, the filtered case
        // takes 16 and 24 and so reports 2.
        const std::string message = *test.message ? test.message
            : test.chosenSides.empty() && test.queryMask == everything
            ? ""
            : "'four.ico' holds " + std::to_string(4 - test.taken.size()) + keptText;
        c.choice.action = 0;
        f.host.searchAvailable = true;
        f.host.iconChoice = &c.choice;
        ASSERT_TRUE(f.doc.OpenFromIconDialog(""));
        ASSERT_EQ(f.doc.GetImageCount(), int(test.taken.size()));
        for (size_t i = 0; i < test.taken.size(); ++i)
            EXPECT_EQ(f.doc.GetImage(int(i))->GetWidth(), test.taken[i]) << i;
        EXPECT_EQ(f.doc.m_bUntitled, test.untitled);
        EXPECT_FALSE(f.doc.IsModified());
        EXPECT_EQ(f.doc.m_filePath.GetPath(), path.string());
        if (message.empty()) {
            // A cursor may raise a message of its own, so only an icon file must show none.
            EXPECT_TRUE(f.host.messages.empty() || cursor);
        } else {
            ASSERT_EQ(f.host.messages.size(), 1u);
            EXPECT_EQ(f.host.messages[0].text, message);
        }
        // Cursors stay untitled, so a save over their file is not checked.
        if (cursor)
            continue;
        // An edit, then Save over the file.
        f.doc.GetImage(0)->Fill(0xFF00FF00);
        f.doc.SetModified(true);
        // Writing over the file must put every entry back in place: icotool lists the widths in
        // file order, and all four must come back, the 48 included.
        ASSERT_TRUE(f.doc.WriteDocument(false, false));
        std::string listing;
        ASSERT_EQ(qn::test::RunTool("icotool -l " + qn::test::Quote(path), &listing), 0);
        std::string sides;
        // Collects each value after --width= up to the next space.
        for (size_t at = listing.find("--width="); at != std::string::npos; at = listing.find("--width=", at + 1))
            sides += listing.substr(at + 8, listing.find(' ', at) - at - 8) + " ";
        EXPECT_EQ(sides, "48 16 32 24 ");
    }
}
