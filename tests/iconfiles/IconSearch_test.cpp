#include "SearchTree.h"
#include "SharedGroupExecutable.h"
#include "ToolRunner.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/IconSearch.h"
#include "iconfiles/NEResourceFile.h"
#include "iconfiles/PEResourceFile.h"
#include "testutil/DeepFolder.h"
#include "testutil/TempDir.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

using namespace qn::test;
namespace fs = std::filesystem;

namespace {

// One result as the listing compares it.
struct Row
{
    std::string file;
    uint32_t kind = 0;
    int index = 0, count = 0, width = 0, height = 0, bits = 0, hotX = -1, hotY = -1;
    auto operator<=>(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << r.file << " kind " << r.kind << " #" << r.index << "/" << r.count << " " << r.width << "x"
              << r.height << "x" << r.bits << " hot " << r.hotX << "," << r.hotY;
}

std::vector<Row> Search(const fs::path& root, const SIconSearchQuery& base = {})
{
    SIconSearchQuery query = base;
    query.root = root.string() + "/";
    std::vector<Row> rows;
    std::stop_source stop;
    CIconSearch search(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) {
        EXPECT_EQ(info->m_pPixels != nullptr, query.decode);
        const std::string path = info->m_strFolder + info->m_strFileName;
        rows.push_back({ path.substr(query.root.size()), info->m_nKind, info->m_nIndex, info->m_nCount,
            info->m_nWidth, info->m_nHeight, info->m_nBitCount, info->m_nHotspotX, info->m_nHotspotY });
    });
    EXPECT_TRUE(search.Run());
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::string Wrestool(const std::string& args, const fs::path& file)
{
    std::string out;
    RunTool(std::string(kWrestool) + " " + args + " " + Quote(file), &out);
    return out;
}

// The images of an executable's or library's groups as wrestool extracts them: each group's
// members by their identifiers, each member's header.
std::vector<Row> ListWithWrestool(const fs::path& file, const std::string& name)
{
    const std::string listing = Wrestool("-l", file);
    std::vector<std::string> icons, cursors;
    const std::regex line(R"(--type=(\d+) --name=(\S+))");
    for (std::sregex_iterator it(listing.begin(), listing.end(), line), end; it != end; ++it) {
        if ((*it)[1] == "14")
            icons.push_back((*it)[2]);
        else if ((*it)[1] == "12")
            cursors.push_back((*it)[2]);
    }
    std::vector<Row> rows;
    auto add = [&](const std::vector<std::string>& groups, bool cursor) {
        for (size_t g = 0; g < groups.size(); ++g) {
            const std::string data = Wrestool(
                "-x --raw --type=" + std::string(cursor ? "12" : "14") + " --name=" + groups[g], file);
            const auto* d = reinterpret_cast<const uint8_t*>(data.data());
            for (size_t k = 0; k < LoadU16(d + 4); ++k) {
                const int id = LoadU16(d + 6 + 14 * k + 12);
                std::string image = Wrestool(
                    "-x --raw --type=" + std::string(cursor ? "1" : "3") + " --name=" + std::to_string(id),
                    file);
                Row row { name, cursor ? 10u : 9u, static_cast<int>(g),
                    static_cast<int>(cursor ? groups.size() + icons.size() : groups.size()) };
                if (cursor) {
                    row.hotX = LoadU16(reinterpret_cast<const uint8_t*>(image.data()));
                    row.hotY = LoadU16(reinterpret_cast<const uint8_t*>(image.data()) + 2);
                    image.erase(0, 4);
                }
                const auto* h = reinterpret_cast<const uint8_t*>(image.data());
                row.width = static_cast<int>(LoadU32(h + 4));
                row.height = static_cast<int>(LoadU32(h + 8)) / 2;
                row.bits = LoadU16(h + 14);
                if (row.width <= 32 && row.height <= 32)
                    rows.push_back(row);
            }
        }
    };
    add(icons, false);
    add(cursors, true);
    return rows;
}

} // namespace

TEST(IconSearch, GeneratedTreeGivesWhatWrestoolAndOurReadersList)
{
    TempDir dir;
    const fs::path exe = MakeSearchTree(dir.path());
    if (exe.empty() || !ToolPresent(kWrestool))
        GTEST_SKIP() << "MinGW binutils or wrestool missing";
    std::vector<Row> expected = {
        { "a.ico", kIconKindIcon, 0, 1, 16, 16, 32 },
        { "a.ico", kIconKindIcon, 0, 1, 32, 32, 32 },
        { "sub/b.cur", kIconKindCursor, 0, 1, 32, 32, 32, 5, 6 },
        { "sub/c.ani", kIconKindCursor, 0, 1, 32, 32, 32, 7, 9 },
    };
    for (const Row& r : ListWithWrestool(exe, "app.exe"))
        expected.push_back(r);
    for (const Row& r : ListWithWrestool(dir / "sub/deeper/lib.icl", "sub/deeper/lib.icl"))
        expected.push_back(r);
    std::sort(expected.begin(), expected.end());
    // The cursor group names images 20 and 40: both are found, each with its own hotspot.
    ASSERT_EQ(std::count_if(expected.begin(), expected.end(), [](const Row& r) { return r.kind == 10; }), 2);
    ASSERT_EQ(std::count_if(
                  expected.begin(), expected.end(), [](const Row& r) { return r.file.ends_with(".icl"); }),
        3);

    EXPECT_EQ(Search(dir.path()), expected);
    SIconSearchQuery listing;
    listing.decode = false;
    EXPECT_EQ(Search(dir.path(), listing), expected);
}

TEST(IconSearch, ResourcesFarIntoALargeExecutableListAsNearOnes)
{
    TempDir dir;
    const fs::path exe = BuildSearchExecutable(dir / "build", "app");
    if (exe.empty())
        GTEST_SKIP() << "MinGW binutils missing";
    const std::vector<uint8_t> near = ReadBytes(exe);
    // Past the size up to which an executable was ever read whole.
    constexpr uint32_t kFar = 9u << 20;
    const std::vector<uint8_t> far = WithResourcesMovedBy(near, kFar);
    ASSERT_EQ(far.size(), near.size() + kFar);
    fs::create_directories(dir / "near");
    fs::create_directories(dir / "far");
    WriteBytes(dir / "near" / "app.exe", near);
    WriteBytes(dir / "far" / "app.exe", far);
    for (bool decode : { true, false }) {
        SIconSearchQuery query;
        query.decode = decode;
        const std::vector<Row> found = Search(dir / "near", query);
        EXPECT_EQ(found.size(), 5u) << decode;
        EXPECT_EQ(Search(dir / "far", query), found) << decode;
    }
    EXPECT_EQ(CountFileIcons((dir / "far" / "app.exe").string()), 2);

    // Cut inside the moved section before its resource tree: the file says why it cannot be
    // read and gives nothing.
    auto writeCut = [&](size_t size) {
        fs::remove_all(dir / "cut");
        fs::create_directories(dir / "cut");
        WriteBytes(dir / "cut" / "app.exe",
            std::vector<uint8_t>(far.begin(), far.begin() + static_cast<std::ptrdiff_t>(size)));
        return (dir / "cut" / "app.exe").string();
    };
    const std::string beforeTree = writeCut(near.size() + kFar / 2);
    EXPECT_EQ(CPEResourceFile(beforeTree).GetResult().failure, IoFailure::Damaged);
    EXPECT_FALSE(CPEResourceFile(beforeTree).GetResult().reason.empty());
    EXPECT_TRUE(Search(dir / "cut").empty());

    // Cut inside the bytes of the resource that comes last, the last icon group: it is
    // unavailable, so the file gives the icons of the other groups, as the library reads them,
    // and the cursors, which do not need it, are all found, counting those icons among the
    // file's objects.
    const CPEResourceFile whole((dir / "far" / "app.exe").string());
    int64_t last = 0;
    uint32_t lastType = 0, lastId = 0;
    for (uint32_t type : { kResourceIcon, kResourceCursor, kResourceGroupIcon, kResourceGroupCursor }) {
        auto images = whole.FindType(type);
        ASSERT_TRUE(images);
        for (auto e = images->GetNextEntry(nullptr); e; e = images->GetNextEntry(std::move(e)))
            if (e->GetFileOffset() > last) {
                last = e->GetFileOffset();
                lastType = type;
                lastId = e->GetNameOrId();
            }
    }
    ASSERT_GT(last, int64_t { kFar });
    ASSERT_EQ(lastType, kResourceGroupIcon);
    const std::string inData = writeCut(static_cast<size_t>(last) + 8);
    const CPEResourceFile cut(inData);
    EXPECT_TRUE(cut.GetResult().ok());
    auto resources = cut.FindType(lastType);
    ASSERT_TRUE(resources);
    auto cutShort = resources->FindEntry(lastId);
    ASSERT_TRUE(cutShort);
    EXPECT_EQ(cutShort->GetData(), nullptr);
    EXPECT_EQ(cutShort->GetFileOffset(), -1);
    const std::vector<Row> all = Search(dir / "far");
    std::vector<Row> expected;
    int iconGroups = 0;
    for (const Row& r : all)
        if (!(r.kind & kIconKindCursor))
            iconGroups = r.count;
    ASSERT_GT(iconGroups, 0);
    // The icons are those the library still reads: every group but the one cut short.
    for (Row r : all)
        if (!(r.kind & kIconKindCursor) && r.index + 1 < iconGroups) {
            r.count = iconGroups - 1;
            expected.push_back(r);
        }
    for (Row r : all)
        if (r.kind & kIconKindCursor) {
            r.count -= 1;
            expected.push_back(r);
        }
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(Search(dir / "cut"), expected);
}

TEST(IconSearch, FiltersAndMasks)
{
    TempDir dir;
    WriteBytes(dir / "a.ico", MakeIconFile({ { 16, 16 }, { 32, 32 }, { 32, 16 }, { 48, 48 } }));
    WriteBytes(dir / "p.cur", MakeIconFile({ { 32, 32 } }, 2, 1, 2));
    WriteSearchAni(dir / "m.ani");
    // Directories that give depth 0, as many writers leave it: the images' own headers say 4 and 32.
    const std::vector<uint32_t> palette { 0x000000, 0xFFFFFF }, values(16 * 16, 1);
    WriteBytes(dir / "z.ico",
        MakeIconFileFromBlocks({ { 16, 16, 0, 0, MakeDibBlock(16, 16, 4, palette, values, {}) },
            { 32, 32, 0, 0, MakeDibBlock32({ 32, 32 }) } }));
    // An executable with an icon's name is read as an executable.
    const fs::path exe = BuildSearchExecutable(dir / "build", "x");
    if (!exe.empty())
        fs::rename(exe, dir / "exe.ico");
    fs::remove_all(dir / "build");
    struct Case
    {
        const char* masks;
        uint32_t query;
        std::vector<std::string> found; // file and size of each result, in order
    };
    const Case cases[] = {
        { "*.ico", kSearchIcons | kSearchAllSizes | kSearchDepth32,
            { "a.ico 16", "a.ico 32", "a.ico 32", "z.ico 32" } },
        { "*.ico", kSearchIcons | kSearchSize32 | kSearchDepth32, { "a.ico 32", "z.ico 32" } },
        { "*.ico", kSearchIcons | kSearchSize16 | kSearchDepth8, {} },
        { "z.ico", kSearchIcons | kSearchAllSizes | kSearchDepth4, { "z.ico 16" } },
        { "z.ico", kSearchIcons | kSearchAllSizes | kSearchDepth32, { "z.ico 32" } },
        { "z.ico", kSearchIcons | kSearchAllSizes | kSearchDepth8 | kSearchDepth24, {} },
        { "*.ico", kSearchCursors | kSearchAllSizes | kSearchDepth32, {} },
        // Animated cursors pass whatever depth is chosen, and need the cursors bit.
        { "*.ANI", kSearchCursors | kSearchAllSizes | kSearchDepth1, { "m.ani 32" } },
        { "*.ani", kSearchEverything & ~kSearchCursors, {} },
        { "p.cur", kSearchEverything, { "p.cur 32" } },
        { "*.c?r", kSearchEverything, { "p.cur 32" } },
        // Each mask in the order given, empty ones passed over; a file two masks name is read twice.
        { "*.ani,*.cur", kSearchEverything, { "m.ani 32", "p.cur 32" } },
        { ",,*.cur,,P.CUR,", kSearchEverything, { "p.cur 32", "p.cur 32" } },
        { ",,,", kSearchEverything, {} },
    };
    for (const Case& c : cases) {
        SIconSearchQuery query;
        query.masks = c.masks;
        query.queryMask = c.query;
        std::vector<std::string> found;
        query.root = dir.path().string() + "/";
        std::stop_source stop;
        CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) {
            if (info->m_strFileName != "exe.ico")
                found.push_back(info->m_strFileName + " " + std::to_string(info->m_nWidth));
        }).Run();
        EXPECT_EQ(found, c.found) << c.masks << " " << c.query;
    }
    // Its executable part needs the tools: without them the test says so instead of passing.
    if (exe.empty())
        GTEST_SKIP() << "MinGW binutils missing";
    SIconSearchQuery query;
    query.root = dir.path().string();
    query.masks = "exe.ico";
    int fromExe = 0;
    std::stop_source stop;
    CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) {
        EXPECT_TRUE(info->m_nKind & kIconKindResource);
        ++fromExe;
    }).Run();
    EXPECT_EQ(fromExe, 5);
}

// A file is read as what it holds, whatever its name: the count before a file opens in the
// search and the search's own list read the same files.
TEST(IconSearch, AFileUnderAnotherNameIsReadAsWhatItHolds)
{
    TempDir dir;
    WriteBytes(dir / "four.ico.bak", MakeIconFile({ { 16, 16 }, { 32, 32 } }));
    WriteBytes(dir / "p.cur.old", MakeIconFile({ { 32, 32 } }, 2, 1, 2));
    ASSERT_TRUE(WriteSearchAni(dir / "m.ani.1"));
    WriteBytes(dir / "notes.txt", { 'h', 'i', '\n' });
    const uint32_t all = kSearchEverything;
    const struct
    {
        const char* file;
        uint32_t query;
        std::vector<std::string> found;
    } cases[] = {
        { "four.ico.bak", all, { "four.ico.bak 16", "four.ico.bak 32" } },
        { "four.ico.bak", all & ~kSearchIcons, {} }, // an icon is looked for with the icons
        { "p.cur.old", all & ~kSearchIcons, { "p.cur.old 32" } },
        { "p.cur.old", all & ~kSearchCursors, {} },
        { "m.ani.1", all, { "m.ani.1 32" } },
        { "notes.txt", all, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SIconSearchQuery query;
        query.root = dir.path().string() + "/";
        query.masks = c.file;
        query.queryMask = c.query;
        std::vector<std::string> found;
        std::stop_source stop;
        CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) {
            found.push_back(info->m_strFileName + " " + std::to_string(info->m_nWidth));
        }).Run();
        EXPECT_EQ(found, c.found);
        IoResult why;
        const int count = CountFileIcons((dir / c.file).string(), &why);
        if (c.query == all) {
            EXPECT_EQ(count > 0, !found.empty());
            EXPECT_EQ(why.ok(), count > 0) << why.reason;
        }
    }
    // What holds no icon says why, and what the file is not.
    IoResult why;
    EXPECT_EQ(CountFileIcons((dir / "notes.txt").string(), &why), 0);
    EXPECT_EQ(why.failure, IoFailure::NotThisFormat);
    EXPECT_NE(why.reason.find("no icon, cursor"), std::string::npos) << why.reason;
    WriteBytes(dir / "empty.ico", {});
    EXPECT_EQ(CountFileIcons((dir / "empty.ico").string(), &why), 0);
    EXPECT_EQ(why.reason, "the file is empty");
}

// An animated cursor of icon frames is found with its first entry's planes and depth as its
// hotspot, as opening it gives them.
TEST(IconSearch, AnAnimatedCursorOfIconFramesReportsItsFirstEntrysWords)
{
    TempDir dir;
    CDib icon;
    ASSERT_TRUE(icon.Create(16, 16, true));
    icon.Fill(0xFF808080);
    const CDib* frames[] = { &icon };
    const uint32_t bits[] = { 32 };
    uint32_t rates[] = { 5 };
    ASSERT_TRUE(
        WriteAniFile((dir / "i.ani").string(), frames, bits, rates, 1, kIconType, -1, -1, "", "", {}));
    const std::vector<Row> rows = Search(dir.path());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, kIconKindCursor);
    EXPECT_EQ(rows[0].width, 16);
    EXPECT_EQ(rows[0].hotX, 1);
    EXPECT_EQ(rows[0].hotY, 32);
}

namespace {

// Runs `body` in a child process with a mount namespace of its own (entered through a user
// namespace, so no privilege is needed) where `target` shows the folder `source`; the child's
// exit status is the body's. -1 when the system lets no process make such a namespace.
int InBindMountNamespace(const fs::path& source, const fs::path& target, const std::function<int()>& body)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        auto write = [](const char* path, const std::string& text) {
            std::ofstream out(path);
            out << text;
            return bool(out.flush());
        };
        const bool made = ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && write("/proc/self/setgroups", "deny")
            && write("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1")
            && write("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")
            && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
        const char answer = made ? 1 : 0;
        (void)!::write(ready[1], &answer, 1);
        ::_exit(made ? body() : 0);
    }
    ::close(ready[1]);
    char answer = 0;
    const bool made = child > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 1;
    ::close(ready[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return made && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> FoundFiles(const fs::path& root)
{
    std::vector<std::string> found;
    for (const Row& r : Search(root))
        found.push_back(r.file);
    return found;
}

} // namespace

// The walk stays inside the folder it was given: a folder reached through a symbolic link is
// not walked (the folder it names is, where it lies inside), and a folder reached twice (a bind
// mount, a loop) is walked once.
TEST(IconSearch, ALinkedFolderIsNotWalkedAndAFolderReachedTwiceIsWalkedOnce)
{
    TempDir dir;
    const fs::path root = dir / "root";
    fs::create_directories(root / "real");
    fs::create_directories(root / "loop");
    fs::create_directories(dir / "outside");
    WriteBytes(root / "real" / "r.ico", MakeIconFile({ { 16, 16 } }));
    WriteBytes(root / "loop" / "l.ico", MakeIconFile({ { 16, 16 } }));
    WriteBytes(dir / "outside" / "o.ico", MakeIconFile({ { 16, 16 } }));
    fs::create_directory_symlink("real", root / "link");
    fs::create_directory_symlink(dir / "outside", root / "away");
    fs::create_directory_symlink("..", root / "loop" / "up");
    const std::vector<std::string> expected { "loop/l.ico", "real/r.ico" };
    EXPECT_EQ(FoundFiles(root), expected);

    // The same folder mounted again inside the tree, once beside it and once inside itself.
    struct Case
    {
        fs::path source, target;
        std::vector<std::string> found;
    };
    fs::create_directories(root / "zbound");
    fs::create_directories(root / "real" / "again");
    const Case cases[] = {
        { root / "real", root / "zbound", expected },
        { root / "real", root / "real" / "again", expected },
    };
    for (const Case& c : cases) {
        const int status = InBindMountNamespace(c.source, c.target, [&] {
            // The mount is seen: the folder behind it holds the file.
            if (!fs::exists(c.target / "r.ico"))
                return 2;
            return FoundFiles(root) == c.found ? 0 : 1;
        });
        if (status == -1)
            GTEST_SKIP() << "no mount namespace can be made here";
        EXPECT_EQ(status, 0) << c.target;
    }
}

// A folder whose whole path is longer than the system opens is passed over, and counted so that
// the window can say so; the folders beside it whose paths fit are searched as ever.
TEST(IconSearch, AFolderPastThePathLimitIsPassedOverAndCounted)
{
    TempDir dir;
    const fs::path root = dir / "root";
    fs::create_directories(root / "near");
    WriteBytes(root / "near" / "n.ico", MakeIconFile({ { 16, 16 } }));
    DeepFolder deep(root, "far.ico", MakeIconFile({ { 16, 16 } }));
    ASSERT_TRUE(deep.Made());
    SIconSearchQuery query;
    query.root = root.string();
    std::vector<std::string> found;
    std::stop_source stop;
    CIconSearch search(query, stop.get_token(),
        [&](std::unique_ptr<CIconInfo> info) { found.push_back(info->m_strFileName); });
    EXPECT_TRUE(search.Run());
    EXPECT_EQ(found, std::vector<std::string> { "n.ico" });
    EXPECT_EQ(search.PassedOver(), 1u);

    // The last batch tells the window; a walk of ordinary folders passes nothing over.
    for (const bool withDeep : { true, false }) {
        query.root = withDeep ? root.string() : (root / "near").string();
        size_t passedOver = 0;
        EXPECT_TRUE(RunIconSearchInBatches(query, stop.get_token(),
            [&](std::shared_ptr<SIconSearchBatch> batch) { passedOver += batch->passedOver; }));
        EXPECT_EQ(passedOver, withDeep ? 1u : 0u) << withDeep;
    }
}

TEST(IconSearch, ProgressEveryHundredAndTwentySeventhEntry)
{
    TempDir dir;
    for (int i = 0; i < 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.ico", i);
        std::ofstream(dir / name) << "";
    }
    std::vector<std::string> progress;
    SIconSearchQuery query;
    query.root = dir.path().string() + "/";
    query.masks = "*.ico";
    std::stop_source stop;
    CIconSearch(
        query, stop.get_token(), [](std::unique_ptr<CIconInfo>) {},
        [&](const std::string& text) { progress.push_back(text); })
        .Run();
    EXPECT_EQ(progress,
        (std::vector<std::string> { query.root, query.root + "f127.ico", query.root + "f254.ico" }));
}

TEST(IconSearch, StopEndsAfterTheCurrentImageAndKeepsWhatWasFound)
{
    TempDir dir;
    MakeSearchTree(dir.path());
    SIconSearchQuery query;
    query.root = dir.path().string();
    std::stop_source stop;
    int found = 0;
    CIconSearch search(query, stop.get_token(), [&](std::unique_ptr<CIconInfo>) {
        if (++found == 2)
            stop.request_stop();
    });
    EXPECT_FALSE(search.Run());
    EXPECT_EQ(found, 2);
    // A new search on the same tree starts over and finds everything.
    EXPECT_GT(Search(dir.path()).size(), 2u);
}

TEST(IconSearch, ResultsReachTheWindowInBatchesInTheOrderFound)
{
    TempDir dir;
    MakeSearchTree(dir.path());
    SIconSearchQuery query;
    query.root = dir.path().string();
    std::vector<std::string> whole;
    std::stop_source stop;
    CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) {
        whole.push_back(info->m_strFolder + info->m_strFileName + std::to_string(info->m_nWidth));
    }).Run();
    ASSERT_GE(whole.size(), 5u);

    std::vector<size_t> sizes;
    std::vector<std::string> batched, folders;
    EXPECT_TRUE(RunIconSearchInBatches(
        query, stop.get_token(),
        [&](std::shared_ptr<SIconSearchBatch> batch) {
            sizes.push_back(batch->results.size());
            for (const auto& info : batch->results)
                batched.push_back(info->m_strFolder + info->m_strFileName + std::to_string(info->m_nWidth));
            if (!batch->folder.empty())
                folders.push_back(batch->folder);
        },
        2, std::chrono::hours(1)));
    EXPECT_EQ(batched, whole);
    for (size_t i = 0; i + 1 < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], 2u) << i;
    EXPECT_FALSE(folders.empty());

    // Stopped before it starts: nothing is reported.
    std::stop_source stopped;
    stopped.request_stop();
    int reports = 0;
    EXPECT_FALSE(RunIconSearchInBatches(query, stopped.get_token(), [&](auto) { ++reports; }));
    EXPECT_EQ(reports, 0);
}

// A 16-bit executable's cursors are read as its icons are: each image with the hotspot its
// resource leads with (the low bytes of its words, as 16-bit readers take them) and the group
// that lists it, the cursor groups as the file's objects, as wrestool takes those resources out
// of it.
TEST(IconSearch, ANeFilesCursorsListWithTheirOwnHotspots)
{
    TempDir dir;
    struct Cursor
    {
        int group, side, hotX, hotY;
    };
    const Cursor cursors[] = { { 0, 16, 3, 4 }, { 0, 32, 5, 6 }, { 1, 32, 0x0110, 1 } };
    // An icon library of those resources, its types then made cursor types.
    IconRecords records;
    for (const Cursor& c : cursors) {
        auto r = std::make_unique<CIconInfo>();
        r->m_nIndex = c.group;
        r->m_nWidth = r->m_nHeight = c.side;
        r->m_nBitCount = 32;
        const std::vector<uint8_t> resource = CursorResource(c.side, c.hotX, c.hotY);
        r->m_blockData = std::make_shared<const std::vector<uint8_t>>(resource);
        records.push_back(std::move(r));
    }
    std::vector<const CIconInfo*> view;
    for (const auto& r : records)
        view.push_back(r.get());
    const fs::path file = dir / "cursors.exe";
    ASSERT_TRUE(SaveIclFile(file.string(), 2, view, {}));
    std::vector<uint8_t> bytes = ReadBytes(file);
    const size_t table = LoadU16(&bytes[0x3C]) + size_t { LoadU16(&bytes[LoadU16(&bytes[0x3C]) + 0x24u]) };
    const size_t groupBlock = table + 2;
    const size_t imageBlock = groupBlock + 8 + 12 * size_t { LoadU16(&bytes[groupBlock + 2]) };
    ASSERT_EQ(LoadU16(&bytes[groupBlock]), kNETypeGroupIcon);
    ASSERT_EQ(LoadU16(&bytes[imageBlock]), kNETypeIcon);
    StoreU16(&bytes[groupBlock], kNETypeGroupCursor);
    StoreU16(&bytes[imageBlock], kNETypeCursor);
    WriteBytes(file, bytes);

    std::vector<Row> expected;
    for (const Cursor& c : cursors)
        expected.push_back({ "cursors.exe", kIconKindCursor | kIconKindResource, c.group, 2, c.side, c.side, 32,
            c.hotX & 0xFF, c.hotY & 0xFF });
    EXPECT_EQ(Search(dir.path()), expected);
    IconRecords read;
    EXPECT_EQ(LoadLibraryCursorBytes(bytes, read, 0xFFFFFF), 2);
    // Nothing of it is an icon.
    EXPECT_EQ(LoadLibraryBytes(bytes, read, 0xFFFFFF), 0);

    if (!ToolPresent(kWrestool))
        GTEST_SKIP() << "wrestool missing";
    for (size_t k = 0; k < std::size(cursors); ++k) {
        const std::string resource
            = Wrestool("-x --raw --type=1 --name=" + std::to_string(k + 1), file);
        ASSERT_GE(resource.size(), 4u) << k;
        const auto* d = reinterpret_cast<const uint8_t*>(resource.data());
        EXPECT_EQ(LoadU16(d), cursors[k].hotX) << k;
        EXPECT_EQ(LoadU16(d + 2), cursors[k].hotY) << k;
        EXPECT_EQ(int(LoadU32(d + 4 + 4)), cursors[k].side) << k;
    }
}

TEST(IconSearch, NeTablesBentGiveWhatTheirSoundPartsHold)
{
    TempDir dir;
    const fs::path lib = dir / "lib.icl";
    ASSERT_TRUE(WriteSearchLibrary(lib));
    const std::vector<uint8_t> good = ReadBytes(lib);
    const size_t table = LoadU16(&good[0x3C]) + size_t { LoadU16(&good[LoadU16(&good[0x3C]) + 0x24u]) };
    const uint16_t shift = LoadU16(&good[table]);
    const size_t groupBlock = table + 2;
    ASSERT_EQ(LoadU16(&good[groupBlock]), kNETypeGroupIcon);
    const size_t imageBlock = groupBlock + 8 + 12 * size_t { LoadU16(&good[groupBlock + 2]) };
    ASSERT_EQ(LoadU16(&good[imageBlock]), kNETypeIcon);
    const size_t group0 = groupBlock + 8;
    const size_t group0Data = size_t { LoadU16(&good[group0]) } << shift;
    auto indexes = [&] {
        std::vector<int> found;
        for (const Row& r : Search(dir.path()))
            found.push_back(r.index);
        std::sort(found.begin(), found.end());
        return found;
    };
    ASSERT_EQ(indexes(), (std::vector<int> { 0, 0, 1 }));

    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> bend;
        std::vector<int> indexes;
    };
    const Case cases[] = {
        { "reserved word of the groups' block", [&](auto& f) { StoreU16(&f[groupBlock + 4], 1); }, {} },
        // The library seeks the images' block without that check, and the search lists the
        // icons the library reads.
        { "reserved word of the images' block", [&](auto& f) { StoreU16(&f[imageBlock + 6], 1); },
            { 0, 0, 1 } },
        // The data really holds 256 entries: the group still lists none, so its
        // images belong to no group.
        { "a group announcing 256 images",
            [&](auto& f) {
                const size_t bytes = 6 + 256 * 14;
                StoreU16(&f[group0 + 2], static_cast<uint16_t>((bytes >> shift) + 1));
                StoreU16(&f[group0Data + 4], 256);
                f.resize(std::max(f.size(), group0Data + (((bytes >> shift) + 1) << shift)));
            },
            { 1, 2, 2 } },
        { "a group announcing 255 images past its data", [&](auto& f) { StoreU16(&f[group0Data + 4], 255); },
            { 1, 2, 2 } },
        { "a shift above 256", [&](auto& f) { StoreU16(&f[table], 257); }, {} },
        // Every block moved to where a shift of 16 puts it.
        { "a shift of 16", [&](auto& f) { f = RealignedNE(f, 16); }, { 0, 0, 1 } },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bent = good;
        c.bend(bent);
        WriteBytes(lib, bent);
        EXPECT_EQ(indexes(), c.indexes) << c.what;
    }
}

// A thumbnail is as large as its block, whatever its entry says: the size filter takes the
// block's own size, and a block larger than 32 pixels gives no result (the editor keeps it
// unopened too), never a thumbnail of its size.
TEST(IconSearch, AThumbnailIsFilteredByItsBlocksOwnSize)
{
    TempDir dir;
    const auto png40 = MakeGreyAlphaPng(40, 40, std::vector<std::pair<uint8_t, uint8_t>>(1600, { 9, 255 }));
    WriteBytes(dir / "lying.ico",
        MakeIconFileFromBlocks({ { 16, 16, 1, 32, png40 }, { 16, 16, 1, 32, MakeDibBlock32({ 24, 24 }) },
            { 48, 48, 1, 32, MakeDibBlock32({ 16, 16 }) } }));
    // An executable's PNG is sized by its header too, never by decoding it.
    WriteBytes(dir / "png.exe", MakeSharedGroupExecutable({ .side = 40, .block = png40 }));
    struct Case
    {
        uint32_t sizes;
        bool decode;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        { kSearchAllSizes, true, { "lying.ico 24x24" } },
        { kSearchSize16, true, {} },
        { kSearchSize24, true, { "lying.ico 24x24" } },
        // A listing takes the same reading as the thumbnails: what the document would open.
        { kSearchAllSizes, false, { "lying.ico 24x24" } },
    };
    for (const Case& c : cases) {
        SIconSearchQuery query;
        query.root = dir.path().string();
        query.queryMask = kSearchIcons | kSearchDepth32 | c.sizes;
        query.decode = c.decode;
        std::vector<std::string> found;
        std::stop_source stop;
        EXPECT_TRUE(CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) {
            found.push_back(info->m_strFileName + " " + std::to_string(info->m_nWidth) + "x"
                + std::to_string(info->m_nHeight));
        }).Run());
        EXPECT_EQ(found, c.found) << c.sizes << " " << c.decode;
    }
}

// Thumbnails copied for a block that many group members name are held to what the file's size
// allows, as the library holds its copies: past that the file gives nothing, as the library
// refuses it; below it every member is a result.
TEST(IconSearch, AnImageNamedThousandsOfTimesIsHeldToTheFilesSize)
{
    TempDir dir;
    for (const int members : { 300, 4000 })
        for (const bool decode : { true, false }) {
            SCOPED_TRACE(std::to_string(members) + (decode ? " thumbnails" : " listing"));
            const auto file = MakeSharedGroupExecutable({ .members = members, .side = 32 });
            WriteBytes(dir / "shared.exe", file);
            size_t found = 0;
            SIconSearchQuery query;
            query.root = dir.path().string();
            query.decode = decode;
            std::stop_source stop;
            EXPECT_TRUE(CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) {
                EXPECT_EQ(info->m_nWidth, 32);
                EXPECT_EQ(info->m_pPixels != nullptr, decode);
                ++found;
            }).Run());
            IconRecords records;
            IoResult library;
            LoadLibraryBytes(file, records, 0xFFFFFF, &library);
            EXPECT_EQ(found, library ? size_t(members) : 0u);
            EXPECT_EQ(bool(library), members == 300) << library.reason;
        }
}

// A listing reads an executable's directories, groups and image headers and decodes nothing, so
// it lists an image whose compressed rows are damaged at the size its header gives; the
// thumbnails decode the images that pass the filters, and such an image gives none.
TEST(IconSearch, AListingReadsHeadersAndTheThumbnailsDecodeWhatPasses)
{
    TempDir dir;
    std::vector<uint8_t> png
        = MakeGreyAlphaPng(16, 16, std::vector<std::pair<uint8_t, uint8_t>>(256, { 9, 255 }));
    const std::vector<uint8_t> sound = png;
    png[8 + 25 + 8 + 2] ^= 0x06; // the first deflate block's type: one that does not exist
    WriteBytes(dir / "damaged.exe", MakeSharedGroupExecutable({ .side = 16, .block = png }));
    WriteBytes(dir / "sound.exe", MakeSharedGroupExecutable({ .side = 16, .block = sound }));
    for (const bool decode : { true, false }) {
        SIconSearchQuery query;
        query.root = dir.path().string();
        query.decode = decode;
        std::vector<std::string> found;
        std::stop_source stop;
        EXPECT_TRUE(CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) {
            found.push_back(info->m_strFileName + " " + std::to_string(info->m_nWidth) + "x"
                + std::to_string(info->m_nHeight) + "x" + std::to_string(info->m_nBitCount)
                + (info->m_pPixels ? " pixels" : ""));
        }).Run());
        std::sort(found.begin(), found.end());
        const std::vector<std::string> expected = decode
            ? std::vector<std::string> { "sound.exe 16x16x32 pixels" }
            : std::vector<std::string> { "damaged.exe 16x16x32", "sound.exe 16x16x32" };
        EXPECT_EQ(found, expected) << decode;
    }
}
