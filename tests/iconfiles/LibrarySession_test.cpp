#include "FakeLibraryHost.h"
#include "IconBytes.h"
#include "ToolRunner.h"
#include "UserLibrary.h"
#include "iconfiles/IconEncoders.h"
#include "iconfiles/LibrarySession.h"
#include "image/Dib.h"
#include "support/FilePath.h"
#include "platform/WinTypes.h"
#include "testutil/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qn::test;

namespace {

// An executable with one icon, by default of a 16-pixel and a 32-pixel image, built in dir;
// empty without MinGW.
std::filesystem::path OneIconExecutable(const TempDir& dir,
    const std::vector<TestImage>& images = { { 16, 16, 0xFF0000FF }, { 32, 32, 0xFF00FF00 } })
{
    WriteBytes(dir / "a.ico", MakeIconFile(images));
    return BuildPeWithResources(dir.path(), "1 ICON \"a.ico\"\n", "x86_64", "t");
}

// An .icl of one icon whose images have these sides, each filled with its colour.
void WriteIcl(const std::filesystem::path& path, const std::vector<std::pair<int, uint32_t>>& images)
{
    IconRecords records;
    for (auto [side, colour] : images) {
        auto r = std::make_unique<CIconInfo>();
        r->m_nWidth = r->m_nHeight = side;
        r->m_nBitCount = 32;
        r->m_pPixels = std::make_unique<uint32_t[]>(static_cast<size_t>(side * side));
        std::fill_n(r->m_pPixels.get(), side * side, colour);
        records.push_back(std::move(r));
    }
    std::vector<const CIconInfo*> view;
    for (const auto& r : records)
        view.push_back(r.get());
    ASSERT_TRUE(SaveIclFile(path.string(), 1, view, {}));
}

// The first pixel of each image of the library file, in order.
std::vector<uint32_t> FirstPixels(const std::filesystem::path& path)
{
    CIconLibrary read;
    read.Load(path.string(), kLibraryWindowColor);
    std::vector<uint32_t> pixels;
    for (const auto& r : read.Records())
        pixels.push_back(r->m_pPixels ? r->m_pPixels[0] : 0);
    return pixels;
}

} // namespace

TEST(LibrarySession, NewLibrarySavedUnderAName)
{
    TempDir dir;
    FakeLibraryHost host;
    host.Document({ { 16, 0xFF102030 }, { 32, 0xFF405060 } });
    host.modified = true;
    CLibrarySession session(host);
    session.OnNewLibrary();
    EXPECT_FALSE(host.modified);
    EXPECT_EQ(host.caption, "new library.icl - Quindel Nemi");
    EXPECT_EQ(session.Library().Records().size(), 2u);

    // Saving a new library asks for a name; Cancel changes nothing.
    EXPECT_FALSE(session.SaveIcl(false));
    EXPECT_TRUE(session.Library().IsModified());
    host.savePath = (dir / "mine.icl").string();
    ASSERT_TRUE(session.SaveIcl(false));
    EXPECT_FALSE(session.Library().IsModified());
    EXPECT_EQ(session.Library().Path(), host.savePath);
    EXPECT_EQ(host.caption, "mine.icl - Quindel Nemi");
    EXPECT_EQ(session.History().GetAt(0), host.savePath);
    EXPECT_EQ(session.m_strLastFolder, CFilePath(host.savePath).GetFolder());

    // Opened again: the document takes icon 0.
    CLibrarySession again(host);
    ASSERT_TRUE(again.OpenLibrary(host.savePath));
    EXPECT_EQ(host.opened.back(), 0);
    EXPECT_EQ(again.Library().IconCount(), 1);
}

TEST(LibrarySession, ClosingAfterYesClosesOnlyWhenTheSaveHappened)
{
    TempDir dir;
    struct Case
    {
        const char* what;
        std::string savePath; // empty: the user cancels the save dialog
        bool closed;
    };
    const Case cases[] = {
        { "save dialog cancelled", "", false },
        { "file cannot be written", (dir / "no" / "such.icl").string(), false },
        { "saved", (dir / "saved.icl").string(), true },
    };
    for (const auto& c : cases) {
        FakeLibraryHost host;
        host.Document({ { 16, 0xFF102030 } });
        CLibrarySession session(host);
        session.NewLibrary();
        host.savePath = c.savePath;
        EXPECT_EQ(session.CloseLibrary(), c.closed) << c.what;
        EXPECT_EQ(session.Library().IsOpen(), !c.closed) << c.what;
        EXPECT_EQ(host.asked.front(), "save_lib") << c.what;
        if (!c.closed) {
            EXPECT_TRUE(session.Library().IsModified()) << c.what;
            EXPECT_EQ(session.Library().Path(), kNewLibraryPath) << c.what;
        }
    }
    // No and Cancel.
    for (int answer : { IDNO, IDCANCEL }) {
        FakeLibraryHost host;
        host.Document({ { 16, 0xFF102030 } });
        CLibrarySession session(host);
        session.NewLibrary();
        host.answers["save_lib"] = answer;
        EXPECT_EQ(session.CloseLibrary(), answer == IDNO);
        EXPECT_EQ(host.caption, answer == IDNO ? "" : "new library.icl - Quindel Nemi");
    }
}

TEST(LibrarySession, DeletingTheOpenIconAsksAboutTheEditorsChanges)
{
    struct Case
    {
        bool documentModified;
        int answer;
        const char* question;
        int iconsAfter;
    };
    const Case cases[] = {
        { true, IDNO, "del_edited_icon", 2 },
        { true, IDYES, "del_edited_icon", 1 },
        { false, IDYES, "del_icons", 1 },
    };
    for (const auto& c : cases) {
        FakeLibraryHost host;
        host.Document({ { 16, 0xFF102030 } });
        CLibrarySession session(host);
        session.NewLibrary();
        session.AddIcon();
        ASSERT_EQ(session.Library().CurrentIcon(), 1);
        host.modified = c.documentModified;
        host.asked.clear();
        host.answers[c.question] = c.answer;
        session.DeleteSelectedIcon(1); // the grid's image of icon 1
        ASSERT_EQ(host.asked.size(), 1u);
        EXPECT_EQ(host.asked[0], c.question);
        EXPECT_EQ(session.Library().IconCount(), c.iconsAfter);
        if (c.answer == IDYES) {
            EXPECT_EQ(host.opened.back(), 0); // the first icon opens in its place
            EXPECT_EQ(session.Library().CurrentIcon(), 0);
        } else {
            EXPECT_TRUE(host.modified);
        }
    }
    // The last icon is never deleted.
    FakeLibraryHost host;
    CLibrarySession session(host);
    session.NewLibrary();
    session.DeleteSelectedIcon(0);
    EXPECT_EQ(session.Library().IconCount(), 1);
    EXPECT_TRUE(host.asked.empty());
}

TEST(LibrarySession, WritingIntoAnExecutableAsksAndKeepsABackup)
{
    TempDir dir;
    const auto exe = OneIconExecutable(dir);
    if (exe.empty())
        GTEST_SKIP() << "MinGW binutils missing";
    const auto original = ReadBytes(exe);
    const std::string backup = BackupPathOf(exe.string());

    FakeLibraryHost host;
    CLibrarySession session(host);
    ASSERT_TRUE(session.OpenLibrary(exe.string()));
    EXPECT_FALSE(session.Library().IsIcl());

    // No: nothing is written, the edits stay in the document.
    host.Document({ { 16, 0xFF112233 }, { 32, 0xFF445566 } });
    host.modified = true;
    host.answers["update_exe"] = IDNO;
    EXPECT_FALSE(session.SaveChanges(false));
    EXPECT_EQ(ReadBytes(exe), original);
    EXPECT_FALSE(std::filesystem::exists(backup));
    EXPECT_TRUE(host.modified);

    // An image of another size is refused by the writer's checks: reported, nothing written.
    host.answers.clear();
    host.Document({ { 16, 0xFF112233 }, { 24, 0xFF445566 } });
    host.asked.clear();
    EXPECT_FALSE(session.SaveChanges(false));
    EXPECT_EQ(host.asked, (std::vector<std::string> { "update_exe", "cant_write_exe" }));
    EXPECT_EQ(ReadBytes(exe), original);
    EXPECT_TRUE(host.modified);

    // Yes: the file as it was is kept, the icon is written and read back.
    host.Document({ { 16, 0xFF112233 }, { 32, 0xFF445566 } });
    ASSERT_TRUE(session.SaveChanges(false));
    EXPECT_EQ(ReadBytes(backup), original);
    EXPECT_NE(ReadBytes(exe), original);
    EXPECT_FALSE(host.modified);
    const auto icon = session.Library().IconsWithId(0);
    ASSERT_EQ(icon.size(), 2u);
    EXPECT_EQ(icon[1]->m_pPixels[0], 0xFF445566u);

    // An image the user left as it came stays as the file holds it.
    const auto written = ReadBytes(exe);
    host.Document({ { 16, 0xFF778899 }, { 32, 0xFF0A0B0C } });
    host.asRead = { true, false };
    host.modified = true;
    ASSERT_TRUE(session.SaveChanges(false));
    const auto now = ReadBytes(exe);
    const auto start = static_cast<std::ptrdiff_t>(icon[0]->m_nDataOffset);
    EXPECT_TRUE(
        std::equal(now.begin() + start, now.begin() + start + icon[0]->m_nDataSize, written.begin() + start));
    EXPECT_EQ(icon[0]->m_pPixels[0], 0xFF112233u);
    EXPECT_EQ(icon[1]->m_pPixels[0], 0xFF0A0B0Cu);
    host.asRead.clear();

    // With no change in the document nothing is asked or written.
    host.asked.clear();
    EXPECT_TRUE(session.SaveChanges(true));
    EXPECT_TRUE(host.asked.empty());
}

TEST(LibrarySession, OpeningAsksAboutUnsavedWorkFirst)
{
    TempDir dir;
    FakeLibraryHost host;
    host.Document({ { 16, 0xFF102030 } });
    CLibrarySession session(host);
    session.NewLibrary();
    host.savePath = (dir / "first.icl").string();
    ASSERT_TRUE(session.SaveIcl(false));

    // The document changed: Cancel opens nothing.
    host.modified = true;
    host.answers["save_lib"] = IDCANCEL;
    EXPECT_FALSE(session.OpenLibraryAfterAsking(host.savePath));
    EXPECT_TRUE(host.modified);

    // A file without icons is reported and leaves the recent list; the library open before
    // stays open, as it was.
    const auto empty = dir / "empty.icl";
    WriteBytes(empty, { 'M', 'Z' });
    session.History().Add(empty.string());
    host.answers["save_lib"] = IDNO;
    host.asked.clear();
    EXPECT_FALSE(session.OpenLibraryAfterAsking(empty.string()));
    EXPECT_EQ(host.asked, (std::vector<std::string> { "save_lib", "icon_not_found" }));
    EXPECT_TRUE(session.Library().IsOpen());
    EXPECT_EQ(session.Library().Path(), host.savePath);
    EXPECT_EQ(host.caption, "first.icl - Quindel Nemi");
    EXPECT_TRUE(host.modified);
    EXPECT_EQ(session.History().GetAt(0), host.savePath);
    EXPECT_EQ(session.History().GetCount(), 1);

    // A file refused by a limit is not called one without icons: the message names the limit.
    const auto large = dir / "shared.exe";
    std::filesystem::copy_file(
        std::string(QN_SOURCE_DIR) + "/tests/data/crashers/pe/groups-share-one-record.exe", large);
    host.asked.clear();
    host.arguments.clear();
    EXPECT_FALSE(session.OpenLibraryAfterAsking(large.string()));
    ASSERT_FALSE(host.asked.empty());
    EXPECT_EQ(host.asked.back(), "library_too_large");
    ASSERT_EQ(host.arguments.back().size(), 2u);
    EXPECT_EQ(host.arguments.back()[0], "shared.exe");
    EXPECT_NE(host.arguments.back()[1].find("the limit of"), std::string::npos) << host.arguments.back()[1];

    // Without a library, the document's own question comes first.
    session.CloseLibrary();
    host.modified = true;
    host.answers["save_icon"] = IDCANCEL;
    host.asked.clear();
    session.OnOpenLibrary(0);
    EXPECT_EQ(host.asked, (std::vector<std::string> { "save_icon" }));
    EXPECT_FALSE(session.Library().IsOpen());
    host.answers["save_icon"] = IDNO;
    host.asked.clear();
    session.OnOpenLibrary(0);
    EXPECT_TRUE(session.Library().IsOpen());
    EXPECT_EQ(session.Library().Path(), host.savePath);
    // One question for the whole replacement: the library's icon takes the document's place.
    EXPECT_EQ(host.asked, (std::vector<std::string> { "save_icon" }));
    EXPECT_FALSE(host.modified);
}

// No to "save_icon" means "do not save before replacing": when nothing replaces the work (the
// file dialog cancelled, a file that does not open) the work stays marked, so that exit asks.
TEST(LibrarySession, NoThenNothingOpenedKeepsTheDocumentMarked)
{
    TempDir dir;
    const auto damaged = dir / "damaged.icl";
    WriteBytes(damaged, { 'M', 'Z', 0, 0 });
    struct Case
    {
        const char* what;
        std::string chosen; // the open dialog's answer
        int answer; // to "save_icon"
        bool modified;
    };
    const Case cases[] = {
        { "No, then Cancel", "", IDNO, true },
        { "No, then a damaged library", damaged.string(), IDNO, true },
        { "Cancel", damaged.string(), IDCANCEL, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLibraryHost host;
        host.Document({ { 16, 0xFF102030 } });
        CLibrarySession session(host);
        host.modified = true;
        host.openPath = c.chosen;
        host.answers["save_icon"] = c.answer;
        session.OnOpenLibrary(-1);
        EXPECT_EQ(host.modified, c.modified);
        EXPECT_FALSE(session.Library().IsOpen());
        EXPECT_TRUE(host.opened.empty());
        EXPECT_EQ(host.asked.front(), "save_icon");
        EXPECT_EQ(std::count(host.asked.begin(), host.asked.end(), "save_icon"), 1);
    }
}

TEST(LibrarySession, AnExecutableSavedAsIclIsEditedAsAWhole)
{
    TempDir dir;
    const auto exe = OneIconExecutable(dir);
    if (exe.empty())
        GTEST_SKIP() << "MinGW binutils missing";
    const auto original = ReadBytes(exe);
    FakeLibraryHost host;
    CLibrarySession session(host);
    ASSERT_TRUE(session.OpenLibrary(exe.string()));
    host.savePath = (dir / "t.icl").string();
    ASSERT_TRUE(session.SaveIcl(true));
    EXPECT_TRUE(session.Library().IsIcl());
    EXPECT_EQ(session.Library().Path(), host.savePath);
    EXPECT_FALSE(session.Library().IsModified());

    // The document's changes go into the library, not into the executable, without a question.
    host.Document({ { 16, 0xFF112233 } });
    host.modified = true;
    host.asked.clear();
    ASSERT_TRUE(session.SaveChanges(false));
    EXPECT_EQ(host.asked, std::vector<std::string> {});
    EXPECT_EQ(ReadBytes(exe), original);
    CIconLibrary read;
    ASSERT_EQ(read.Load(host.savePath, kLibraryWindowColor), 1);
    ASSERT_EQ(read.Records().size(), 1u);
    EXPECT_EQ(read.Records()[0]->m_pPixels[0], 0xFF112233u);
}

TEST(LibrarySession, SavingStoresTheDocumentOnlyWhenItChanged)
{
    TempDir dir;
    // The editor takes the 16-pixel image of the icon, not the 48-pixel one.
    const auto path = dir / "two.icl";
    WriteIcl(path, { { 16, 0xFF0000FF }, { 48, 0xFF00FF00 } });
    FakeLibraryHost host;
    host.Document({ { 16, 0xFF0000FF } });
    CLibrarySession session(host);
    ASSERT_TRUE(session.OpenLibrary(path.string()));

    // Only looked at: the icon stays as it was read, both images.
    session.OnSaveLibrary();
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(FirstPixels(path), (std::vector<uint32_t> { 0xFF0000FF, 0xFF00FF00 }));

    // Edited: the document goes into the icon without a question.
    host.Document({ { 16, 0xFF112233 } });
    host.modified = true;
    session.OnSaveLibrary();
    EXPECT_TRUE(host.asked.empty());
    EXPECT_FALSE(host.modified);
    ASSERT_FALSE(FirstPixels(path).empty());
    EXPECT_EQ(FirstPixels(path)[0], 0xFF112233u);
}

TEST(LibrarySession, ADocumentThatReplacedTheIconGoesInOnlyAfterANamedQuestion)
{
    TempDir dir;
    const auto path = dir / "t.icl";
    WriteIcl(path, { { 16, 0xFF0000FF } });
    FakeLibraryHost host;
    CLibrarySession session(host);
    ASSERT_TRUE(session.OpenLibrary(path.string()));

    // A file opened in the editor while the library is open: the document is that file as it
    // stands on disk, but only the library would take it in, so closing asks about the library;
    // No goes on, and the file stays unmarked.
    host.Document({ { 16, 0xFF112233 } });
    host.modified = false;
    session.DocumentReplaced();
    host.answers["save_lib"] = IDNO;
    EXPECT_TRUE(session.QuerySave());
    EXPECT_EQ(host.asked, std::vector<std::string> { "save_lib" });
    EXPECT_FALSE(host.modified);
    host.asked.clear();
    host.subjects.clear();
    // Saving the library offers to store the file's images into its icon.
    host.answers["update_lib"] = IDNO;
    session.OnSaveLibrary();
    EXPECT_EQ(host.asked, std::vector<std::string> { "update_lib" });
    // The question says what Yes does, and to which icon.
    EXPECT_EQ(
        host.subjects, std::vector<std::string> { std::string(kStoreIconAnswerText) + "\n't.icl', ID: 0" });
    EXPECT_EQ(FirstPixels(path), std::vector<uint32_t> { 0xFF0000FF });

    // Yes stores it; from then on the document is the icon, and saving its edits asks nothing.
    host.answers["update_lib"] = IDYES;
    host.asked.clear();
    session.OnSaveLibrary();
    EXPECT_EQ(host.asked, std::vector<std::string> { "update_lib" });
    EXPECT_EQ(FirstPixels(path), std::vector<uint32_t> { 0xFF112233 });
    host.modified = true;
    host.asked.clear();
    session.OnSaveLibrary();
    EXPECT_TRUE(host.asked.empty());
}

// Every file the library writes is told to the main window, which finds out whether the
// document held it.
TEST(LibrarySession, TheMainWindowHearsOfEveryFileTheLibraryWrites)
{
    TempDir dir;
    FakeLibraryHost host;
    host.Document({ { 16, 0xFF102030 } });
    CLibrarySession session(host);
    session.OnNewLibrary();
    // Saved under a name, then saved again with an edited icon.
    host.savePath = (dir / "a.ico").string();
    ASSERT_TRUE(session.SaveIcl(false));
    host.Document({ { 16, 0xFF112233 } });
    host.modified = true;
    session.OnSaveLibrary();
    EXPECT_EQ(host.written, (std::vector<std::string> { host.savePath, host.savePath }));
}

// Every way the library goes after its question asks the document's own question after the
// library's save, which may have gone over the document's file; Cancel there keeps the
// library open, saved.
TEST(LibrarySession, EveryWayTheLibraryGoesAsksForTheDocumentAfterItsSave)
{
    struct Way
    {
        const char* what;
        bool (*go)(CLibrarySession& session, const std::string& other);
    };
    const Way ways[] = {
        { "close", [](CLibrarySession& s, const std::string&) { return s.CloseLibrary(); } },
        { "new library",
            [](CLibrarySession& s, const std::string&) {
                s.OnNewLibrary();
                return s.Library().Path() == kNewLibraryPath;
            } },
        { "open another",
            [](CLibrarySession& s, const std::string& other) { return s.OpenLibraryAfterAsking(other); } },
    };
    for (const Way& way : ways)
        for (bool keepGoing : { true, false }) {
            TempDir dir;
            WriteIcl(dir / "other.icl", { { 16, 0xFF405060 } });
            FakeLibraryHost host;
            host.Document({ { 16, 0xFF102030 } });
            CLibrarySession session(host);
            session.NewLibrary();
            host.savePath = (dir / "saved.icl").string();
            host.keepGoingAfterDocument = keepGoing;
            EXPECT_EQ(way.go(session, (dir / "other.icl").string()), keepGoing) << way.what;
            EXPECT_EQ(host.written, std::vector<std::string> { host.savePath }) << way.what;
            // Once, after the library's save.
            EXPECT_EQ(host.documentQueries, std::vector<size_t> { 1 }) << way.what;
            if (!keepGoing) {
                EXPECT_TRUE(session.Library().IsOpen()) << way.what;
                EXPECT_EQ(session.Library().Path(), host.savePath) << way.what;
            }
        }
}

TEST(LibrarySession, WritingBackPairsImagesBySizeAndDepth)
{
    TempDir dir;
    // The 48-pixel image, which the editor does not take, comes first in the icon.
    const auto exe
        = OneIconExecutable(dir, { { 48, 48, 0xFFFF0000 }, { 16, 16, 0xFF0000FF }, { 32, 32, 0xFF00FF00 } });
    if (exe.empty())
        GTEST_SKIP() << "MinGW binutils missing";
    FakeLibraryHost host;
    CLibrarySession session(host);
    ASSERT_TRUE(session.OpenLibrary(exe.string()));
    host.Document({ { 16, 0xFF112233 }, { 32, 0xFF445566 } });
    host.modified = true;
    ASSERT_TRUE(session.SaveChanges(false));
    EXPECT_EQ(host.asked, std::vector<std::string> { "update_exe" });
    EXPECT_EQ(host.subjects, std::vector<std::string> { "'t.exe', ID: 0" });
    const auto icon = session.Library().IconsWithId(0);
    ASSERT_EQ(icon.size(), 3u);
    EXPECT_EQ(icon[0]->m_pPixels[0], 0xFFFF0000u);
    EXPECT_EQ(icon[1]->m_pPixels[0], 0xFF112233u);
    EXPECT_EQ(icon[2]->m_pPixels[0], 0xFF445566u);
}

TEST(LibrarySession, AnIconOfMoreImagesThanAnIclKeepsIsRefusedBeforeItGoesIn)
{
    TempDir dir;
    const auto path = dir / "t.icl";
    WriteIcl(path, { { 16, 0xFF0000FF } });
    FakeLibraryHost host;
    for (size_t j = 0; j <= kMaxIclIconImages; ++j) {
        host.images.push_back(std::make_unique<CDib>());
        host.images.back()->Create(1, 1, true);
    }
    host.modified = true;

    // A new library of it: none is made, and the document stays unsaved.
    CLibrarySession fresh(host);
    fresh.NewLibrary();
    EXPECT_EQ(host.asked, std::vector<std::string> { "lib_icon_too_large" });
    EXPECT_FALSE(fresh.Library().IsOpen());
    EXPECT_TRUE(host.modified);

    // Into an open library's icon: the icon keeps its images, the document its changes.
    CLibrarySession session(host);
    ASSERT_TRUE(session.OpenLibrary(path.string()));
    host.modified = true;
    host.asked.clear();
    EXPECT_FALSE(session.UpdateIconFromDocument());
    EXPECT_EQ(host.asked, std::vector<std::string> { "lib_icon_too_large" });
    EXPECT_TRUE(host.modified);
    EXPECT_EQ(session.Library().Records().size(), 1u);
    EXPECT_FALSE(session.Library().IsModified());
}

// A library cut short opens with the images it still holds and says how many it lost, in the
// document's words; one that lost them all is refused with the reason, and the file stays as it
// was: no empty library is left open for a save to write over it.
TEST(LibrarySession, ALibraryCutShortSaysWhatItLost)
{
    TempDir dir;
    const auto path = dir / "lib.icl";
    WriteIcl(path, { { 16, 0xFF102030 }, { 32, 0xFF405060 } });
    const std::vector<uint8_t> whole = ReadBytes(path);
    CIconLibrary full;
    ASSERT_EQ(full.Load(path.string(), kLibraryWindowColor), 1);
    size_t firstImage = whole.size(), lastImage = 0;
    for (const auto& r : full.Records()) {
        firstImage = std::min(firstImage, size_t(r->m_nDataOffset));
        lastImage = std::max(lastImage, size_t(r->m_nDataOffset));
    }

    FakeLibraryHost host;
    CLibrarySession session(host);
    const auto cut = dir / "cut.icl";
    const std::vector<uint8_t> partly(whole.begin(), whole.begin() + long(lastImage + 50));
    WriteBytes(cut, partly);
    EXPECT_TRUE(session.OpenLibrary(cut.string()));
    ASSERT_EQ(host.asked, (std::vector<std::string> { "file_damaged_partly" }));
    EXPECT_EQ(host.arguments.back(), (std::vector<std::string> { "cut.icl", "1", "2" }));
    EXPECT_TRUE(session.Library().IsOpen());
    EXPECT_EQ(session.Library().Records().size(), 1u);

    const std::vector<uint8_t> none(whole.begin(), whole.begin() + long(firstImage));
    WriteBytes(cut, none);
    host.asked.clear();
    host.subjects.clear();
    CLibrarySession fresh(host);
    EXPECT_FALSE(fresh.OpenLibrary(cut.string()));
    ASSERT_EQ(host.asked, (std::vector<std::string> { "file_damaged" }));
    EXPECT_NE(host.subjects.back().find("cut short"), std::string::npos) << host.subjects.back();
    EXPECT_FALSE(fresh.Library().IsOpen());
    fresh.OnSaveLibrary();
    EXPECT_TRUE(host.written.empty());
    EXPECT_EQ(ReadBytes(cut), none);

    // Over a library that is open, the refused file leaves that library as it was: its one image.
    EXPECT_FALSE(session.OpenLibrary(cut.string()));
    EXPECT_TRUE(session.Library().IsOpen());
    EXPECT_EQ(session.Library().Records().size(), 1u);
    EXPECT_EQ(ReadBytes(cut), none);
}

TEST(LibrarySession, AFileThatGivesNoLibraryIsNamedWithWhyAndLeavesTheRecentList)
{
    TempDir dir;
    WriteIcl(dir / "lib.icl", { { 16, 0xFF102030 } });
    const std::vector<uint8_t> icl = ReadBytes(dir / "lib.icl");
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* key;
        const char* because;
    } cases[] = {
        { "empty.icl", {}, "icon_not_found", "The file is empty." },
        { "notes.exe", { 'h', 'e', 'l', 'l', 'o', '\n' }, "icon_not_found", "Not an executable." },
        { "header.icl", std::vector<uint8_t>(icl.begin(), icl.begin() + 0x90), "file_damaged", "damaged" },
        { "cut.icl", std::vector<uint8_t>(icl.begin(), icl.begin() + 0x200), "file_damaged", "cut short" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        WriteBytes(path, c.bytes);
        FakeLibraryHost host;
        CLibrarySession session(host);
        session.History().Add(path.string());
        EXPECT_FALSE(session.OpenLibrary(path.string()));
        ASSERT_EQ(host.asked, (std::vector<std::string> { c.key }));
        // The file by its name, in the text or under it, and a reason of its own line.
        const std::string said = host.subjects.back();
        const bool named = said.find(std::string("'") + c.name + "'") != std::string::npos
            || (!host.arguments.back().empty() && host.arguments.back()[0] == c.name);
        EXPECT_TRUE(named) << said;
        EXPECT_NE(said.substr(said.find('\n') + 1).find(c.because), std::string::npos) << said;
        EXPECT_EQ(said.find(dir.path().string()), std::string::npos) << said; // no folders in it
        EXPECT_EQ(session.History().GetCount(), 0);
    }
}

TEST(LibrarySession, ASaveThatFailsNamesTheFileAndWhyAndJoinsNoRecentList)
{
    TempDir dir;
    const struct
    {
        const char* what;
        int side; // of the document's images
        int images;
        std::string path;
        const char* because;
    } cases[] = {
        { "a folder that is not there", 16, 1, (dir / "gone" / "lib.icl").string(), "No such file" },
        { "past the 8 MB of an icon library", 256, 33, (dir / "big.icl").string(), "at most 8 MB" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLibraryHost host;
        host.images.clear();
        for (int k = 0; k < c.images; ++k) {
            host.images.push_back(std::make_unique<CDib>());
            host.images.back()->Create(c.side, c.side, true);
            host.images.back()->Fill(0xFF000000u | static_cast<uint32_t>(k));
        }
        CLibrarySession session(host);
        session.NewLibrary();
        host.savePath = c.path;
        EXPECT_FALSE(session.SaveIcl(true));
        ASSERT_EQ(host.asked.back(), "cant_open");
        const std::string name = "'" + std::filesystem::path(c.path).filename().string() + "'";
        EXPECT_EQ(host.subjects.back().rfind(name + "\n", 0), 0u) << host.subjects.back();
        EXPECT_NE(host.subjects.back().find(c.because), std::string::npos) << host.subjects.back();
        EXPECT_EQ(session.History().GetCount(), 0);
        EXPECT_EQ(session.Library().Path(), kNewLibraryPath);
        EXPECT_TRUE(session.IsModified());
        EXPECT_FALSE(std::filesystem::exists(c.path));
    }
    // Written, it joins the list.
    FakeLibraryHost host;
    host.Document({ { 16, 0xFF102030 } });
    CLibrarySession session(host);
    session.NewLibrary();
    host.savePath = (dir / "written.icl").string();
    ASSERT_TRUE(session.SaveIcl(true));
    ASSERT_EQ(session.History().GetCount(), 1);
    EXPECT_EQ(session.History().GetAt(0), host.savePath);
}

TEST(LibrarySession, AnIconKeptAsPngIsWrittenBackAsPngOrRefusedBeforeAnythingIsWritten)
{
    TempDir dir;
    // As windres takes a PNG icon (Pillow writes every size so): the blocks as they are. The
    // images are shaded, so that their PNGs are not the smallest an image of their size makes.
    std::vector<RawEntry> entries;
    for (const int side : { 16, 32 }) {
        CDib image;
        image.Create(side, side, true);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                image.GetPixels()[y * image.GetStride() + x] = 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8);
        std::vector<uint8_t> png;
        ASSERT_GT(WritePngIconImage(png, image, 32, {}), 0);
        entries.push_back({ side, side, 1, 32, png });
    }
    WriteBytes(dir / "p.ico", MakeIconFileFromBlocks(entries));
    const auto exe = BuildPeWithResources(dir.path(), "1 ICON \"p.ico\"\n", "x86_64", "p");
    if (exe.empty())
        GTEST_SKIP() << "MinGW binutils missing";
    ASSERT_EQ(::chmod(exe.c_str(), 0750), 0);
    const auto original = ReadBytes(exe);
    const std::string backup = BackupPathOf(exe.string());

    FakeLibraryHost host;
    CLibrarySession session(host);
    ASSERT_TRUE(session.OpenLibrary(exe.string()));
    ASSERT_EQ(session.Library().IconsWithId(0).size(), 2u);

    // Painted over in one colour, which its PNG holds in the old room: written, the file as it
    // was kept beside it, like it.
    host.Document({ { 16, 0xFF112233 }, { 32, 0xFF445566 } });
    host.modified = true;
    ASSERT_TRUE(session.SaveChanges(false)) << (host.arguments.empty() ? "" : host.arguments.back().back());
    EXPECT_EQ(ReadBytes(backup), original);
    struct stat kept = {};
    ASSERT_EQ(::stat(backup.c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 07777, 0750u);
    const auto written = ReadBytes(exe);
    ASSERT_EQ(written.size(), original.size());
    for (const CIconInfo* r : session.Library().IconsWithId(0))
        EXPECT_EQ(std::string(written.begin() + r->m_nDataOffset + 1, written.begin() + r->m_nDataOffset + 4), "PNG");
    if (ToolPresent(kWrestool) && ToolPresent(kIcotool)) {
        std::string said;
        const auto groups = ExtractIconGroups(exe, dir / "tools", &said);
        ASSERT_EQ(groups.size(), 1u) << said;
        ASSERT_EQ(groups[0].size(), 2u) << said;
        EXPECT_EQ(PngFilePixel(groups[0][0].string(), 3, 3), 0xFF112233u);
        EXPECT_EQ(PngFilePixel(groups[0][1].string(), 3, 3), 0xFF445566u);
    }

    // Noise takes more than the old room as a PNG and as a bitmap: refused with the sizes, and
    // neither the file nor a copy of it is written.
    std::filesystem::remove(backup);
    host.Document({ { 16, 0xFF112233 }, { 32, 0 } });
    uint32_t seed = 12345;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            seed = seed * 1103515245u + 12345u;
            host.images[1]->GetPixels()[y * host.images[1]->GetStride() + x] = 0xFF000000u | (seed >> 8);
        }
    host.modified = true;
    host.asked.clear();
    EXPECT_FALSE(session.SaveChanges(false));
    ASSERT_EQ(host.asked, (std::vector<std::string> { "update_exe", "cant_write_exe" }));
    EXPECT_NE(host.arguments.back()[1].find("does not fit"), std::string::npos) << host.arguments.back()[1];
    EXPECT_EQ(ReadBytes(exe), written);
    EXPECT_FALSE(std::filesystem::exists(backup));
    EXPECT_TRUE(host.modified);
}
