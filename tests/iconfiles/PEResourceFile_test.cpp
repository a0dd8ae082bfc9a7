/*
 * Builds small PE executables from one resource script, for a 64-bit and a 32-bit target, and
 * holds CPEResourceFile against wrestool's listing and extracted bytes. The fixture writes two
 * icon files and a cursor file, compiles them in, and skips when MinGW or wrestool is absent.
 * Entry walks pass the previous entry back by move, starting from nullptr, until an empty result.
 * Later tests cover lookups by id and name, group members resolved in the image directories, a
 * file cut inside resource data, non-PE inputs, and CPEResourceIndex against the linear scan.
 */
#include "IconBytes.h"
#include "SharedGroupExecutable.h"
#include "ToolRunner.h"
#include "iconfiles/PEResourceFile.h"
#include "testutil/TempDir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <regex>

using namespace qn::test;

namespace {

// Resources of the test executables: icon groups 1, 7 and "NAMED", cursor groups 3 and 9, and
// "LOGO" of the named type "PICTURE".
const char* kRc = "1 ICON \"a.ico\"\n"
                  "7 ICON \"b.ico\"\n"
                  "NAMED ICON \"a.ico\"\n"
                  "3 CURSOR \"c.cur\"\n"
                  "9 CURSOR \"c.cur\"\n"
                  "LOGO PICTURE \"b.ico\"\n";

// One resource as wrestool lists it: its name as printed, quoted for a named resource, and its
// data size.
struct ToolResource
{
    std::string name;
    uint64_t size = 0;
};

// wrestool -l, as type -> resources in its order.
std::map<int, std::vector<ToolResource>> ListWithWrestool(const std::filesystem::path& exe)
{
    std::string out;
    RunTool(std::string(kWrestool) + " -l " + Quote(exe), &out);
    std::map<int, std::vector<ToolResource>> result;
    // Only numeric types match `\d+`, so the named type PICTURE never enters the map; a name such
    // as 'NAMED' keeps its quotes.
    const std::regex line(R"(--type=(\d+) --name=('?[^ ']+'?) .*size=(\d+))");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
        result[std::stoi((*it)[1])].push_back({ (*it)[2], std::stoull((*it)[3]) });
    return result;
}

class PEResourceFileTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        WriteBytes(dir / "a.ico", MakeIconFile({ { 16, 16 }, { 32, 32 } }));
        WriteBytes(dir / "b.ico", MakeIconFile({ { 24, 24 } }));
        // The first test expects each cursor resource to start with the words 5 and 6, so those
        // arguments reach the compiled cursors.
        WriteBytes(dir / "c.cur", MakeIconFile({ { 32, 32 } }, 2, 5, 6));
        // An empty path means the build failed; the check below then skips rather than fails.
        exe = BuildPeWithResources(dir.path(), kRc, GetParam(), "t");
        if (exe.empty() || !ToolPresent(kWrestool))
            GTEST_SKIP() << "MinGW binutils or wrestool missing";
    }
    TempDir dir;
    std::filesystem::path exe;
};

std::string NameOf(uint32_t nameOrId)
{
    // The high bit marks a name entry; every name becomes "named", since the test only checks that
    // wrestool quoted the same entry.
    return nameOrId & 0x80000000u ? "named" : std::to_string(nameOrId);
}

} // namespace

TEST_P(PEResourceFileTest, GroupsAndResourcesAgreeWithWrestool)
{
    const auto listed = ListWithWrestool(exe);
    CPEResourceFile file(exe.string());
    ASSERT_EQ(file.GetState(), CPEResourceFile::State::Pe);

    // Cursor 1, icon 3, group cursor 12 and group icon 14; the named type is checked by name in a
    // later test.
    for (uint32_t type : { kResourceCursor, kResourceIcon, kResourceGroupCursor, kResourceGroupIcon }) {
        SCOPED_TRACE(type);
        auto dir = file.FindType(type);
        ASSERT_TRUE(dir);
        std::vector<ToolResource> ours;
        // Each call takes ownership of the previous entry and returns the next, or empty after the
        // last.
        for (auto e = dir->GetNextEntry(nullptr); e; e = dir->GetNextEntry(std::move(e))) {
            ASSERT_NE(e->GetData(), nullptr);
            ours.push_back({ NameOf(e->GetNameOrId()), e->GetSize() });
        }
        const auto& theirs = listed.at(static_cast<int>(type));
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            if (theirs[i].name.front() == '\'')
                EXPECT_EQ(ours[i].name, "named");
            else
                EXPECT_EQ(ours[i].name, theirs[i].name);
            EXPECT_EQ(ours[i].size, theirs[i].size);
        }
    }

    // The bytes are the ones wrestool extracts.
    std::string raw;
    // Type 14 is the group-icon type, so these are the raw bytes of group 7 for comparison with
    // GetData.
    RunTool(std::string(kWrestool) + " -x --raw --type=14 --name=7 " + Quote(exe), &raw);
    auto seven = file.FindType(kResourceGroupIcon)->FindEntry(7);
    ASSERT_TRUE(seven);
    EXPECT_EQ(raw, std::string(reinterpret_cast<const char*>(seven->GetData()), seven->GetSize()));

    // Groups list their members by the ids in their own entries.
    const auto icons = ReadResourceGroups(file, kResourceGroupIcon);
    // NAMED, 1 and 7; group 1 comes from a.ico with two images, group 7 from b.ico with one.
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_TRUE(icons[0].nameOrId & 0x80000000u); // named entries come first
    EXPECT_EQ(icons[1].nameOrId, 1u);
    EXPECT_EQ(icons[2].nameOrId, 7u);
    EXPECT_EQ(icons[1].members.Count(), 2u);
    EXPECT_EQ(icons[2].members.Count(), 1u);
    auto iconDir = file.FindType(kResourceIcon);
    // Every member id a group lists must resolve in the icon directory.
    for (const auto& g : icons)
        for (size_t k = 0; k < g.members.Count(); ++k)
            EXPECT_TRUE(iconDir->FindEntry(g.members.Id(k))) << g.members.Id(k);

    const auto cursors = ReadResourceGroups(file, kResourceGroupCursor);
    ASSERT_EQ(cursors.size(), 2u);
    EXPECT_EQ(cursors[0].nameOrId, 3u);
    EXPECT_EQ(cursors[1].nameOrId, 9u);
    auto cursorDir = file.FindType(kResourceCursor);
    for (const auto& g : cursors) {
        ASSERT_EQ(g.members.Count(), 1u);
        auto member = cursorDir->FindEntry(g.members.Id(0));
        ASSERT_TRUE(member);
        EXPECT_EQ(LoadU16(member->GetData()), 5); // a cursor resource starts with its hotspot
        EXPECT_EQ(LoadU16(member->GetData() + 2), 6);
    }
}

TEST_P(PEResourceFileTest, LookupByIdAndEndOfWalk)
{
    CPEResourceFile file(exe.string());
    auto groups = file.FindType(kResourceGroupIcon);
    ASSERT_TRUE(groups);
    auto seven = groups->FindEntry(7);
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven->GetNameOrId(), 7u);
    EXPECT_FALSE(groups->FindEntry(2));
    EXPECT_FALSE(file.FindType(kResourceBitmap));

    // The walk ends after the last entry.
    auto last = groups->GetNextEntry(groups->GetNextEntry(groups->GetNextEntry(nullptr)));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->GetNameOrId(), 7u);
    EXPECT_FALSE(groups->GetNextEntry(std::move(last)));

    // The same lookup through the free function, which opens the file itself.
    EXPECT_TRUE(HasPEResource(exe.string(), kResourceGroupIcon));
    EXPECT_FALSE(HasPEResource(exe.string(), kResourceBitmap));
}

// Types and resources are found by name as well as by identifier, each only in its own kind
// of entry; the walk over sub-directories meets every type, the named ones first.
TEST_P(PEResourceFileTest, LookupByNameNameGettersAndTheDirectoryWalk)
{
    CPEResourceFile file(exe.string());
    auto picture = file.FindType("PICTURE");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetName(), "PICTURE");
    auto logo = picture->FindEntry("LOGO");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->GetName(), "LOGO");
    ASSERT_NE(logo->GetData(), nullptr);
    // A resource of a named type holds the compiled file unchanged, so its size equals that of
    // b.ico.
    EXPECT_EQ(logo->GetSize(), std::filesystem::file_size(dir / "b.ico"));
    EXPECT_FALSE(file.FindType("picture")) << "names compare case-sensitively";
    EXPECT_FALSE(picture->FindEntry("LOG"));

    auto groups = file.FindType(kResourceGroupIcon);
    ASSERT_TRUE(groups);
    // A directory found by numeric id has no name.
    EXPECT_EQ(groups->GetName(), "");
    auto named = groups->FindEntry("NAMED");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->GetName(), "NAMED");
    EXPECT_EQ(groups->FindEntry(7)->GetName(), "");
    EXPECT_FALSE(groups->FindEntry("7")) << "an identifier is not a name";

    std::vector<std::string> walked;
    for (auto d = file.GetNextDir(nullptr); d; d = file.GetNextDir(std::move(d)))
        walked.push_back(d->GetName().empty() ? std::to_string(d->GetNameOrId()) : d->GetName());
    // Named types come first, then ids ascending: 1 cursor, 3 icon, 12 group cursor, 14 group
    // icon.
    EXPECT_EQ(walked, (std::vector<std::string> { "PICTURE", "1", "3", "12", "14" }));
    // Below the types the walk goes on to the language directories.
    auto language = groups->GetNextDir(nullptr);
    ASSERT_TRUE(language);
    EXPECT_EQ(language->GetName(), "NAMED");
    EXPECT_EQ(language->GetEntryCount(), 1u);
}

TEST_P(PEResourceFileTest, TruncatedResourceDataIsUnavailable)
{
    auto bytes = ReadBytes(exe);
    CPEResourceFile whole(exe.string());
    auto groups = whole.FindType(kResourceGroupIcon);
    // Cut the file in the middle of the last group's data.
    int64_t lastOffset = 0;
    uint32_t lastSize = 0;
    for (auto e = groups->GetNextEntry(nullptr); e; e = groups->GetNextEntry(std::move(e)))
        if (e->GetFileOffset() > lastOffset) {
            lastOffset = e->GetFileOffset();
            lastSize = e->GetSize();
        }
    ASSERT_GT(lastSize, 2u);
    // Keeping two bytes of it leaves the entry's data running past the end of the file.
    bytes.resize(static_cast<size_t>(lastOffset) + 2);
    const auto cut = dir / "cut.exe";
    WriteBytes(cut, bytes);

    CPEResourceFile file(cut.string());
    auto cutGroups = file.FindType(kResourceGroupIcon);
    ASSERT_TRUE(cutGroups);
    int unavailable = 0;
    for (auto e = cutGroups->GetNextEntry(nullptr); e; e = cutGroups->GetNextEntry(std::move(e)))
        if (!e->GetData()) {
            // An entry whose data does not fit reports offset -1 as well as no data.
            EXPECT_EQ(e->GetFileOffset(), -1);
            ++unavailable;
        }
    EXPECT_EQ(unavailable, 1);
    // Three groups less the cut one leave two.
    EXPECT_EQ(ReadResourceGroups(file, kResourceGroupIcon).size(), 2u); // the sound groups stay
}

// Each parameterised test runs once per target machine.
INSTANTIATE_TEST_SUITE_P(Machines, PEResourceFileTest, ::testing::Values("x86_64", "i686"));

TEST(PEResourceFile, DosProgramsAndOtherFiles)
{
    TempDir dir;
    std::vector<uint8_t> dos(128, 0);
    dos[0] = 'M';
    dos[1] = 'Z';
    dos[0x18] = 0x1C; // relocation table inside the old header: a plain DOS program
    WriteBytes(dir / "dos.exe", dos);
    // Type 0 is accepted for the plain DOS program, yet refused below for text, a missing path and
    // a folder.
    EXPECT_TRUE(HasPEResource((dir / "dos.exe").string(), 0));
    EXPECT_FALSE(HasPEResource((dir / "dos.exe").string(), kResourceGroupIcon));
    EXPECT_EQ(CPEResourceFile((dir / "dos.exe").string()).GetState(), CPEResourceFile::State::NotPe);

    WriteBytes(dir / "text.txt", { 'h', 'i' });
    EXPECT_FALSE(HasPEResource((dir / "text.txt").string(), 0));
    EXPECT_FALSE(HasPEResource((dir / "missing.exe").string(), 0));
    EXPECT_FALSE(HasPEResource(dir.path().string(), 0)); // a folder
    // An empty name makes the path the folder itself, which cannot be read as a file.
    for (auto [name, failure] :
        { std::pair { "dos.exe", IoFailure::NotThisFormat }, { "text.txt", IoFailure::NotThisFormat },
            { "missing.exe", IoFailure::CannotRead }, { "", IoFailure::CannotRead } }) {
        const IoResult result = CPEResourceFile((dir / name).string()).GetResult();
        EXPECT_EQ(result.failure, failure) << name;
        EXPECT_FALSE(result.reason.empty()) << name;
    }

    // A sound header whose resource section lies past the end of the file.
    std::vector<uint8_t> pe(0x170, 0);
    pe[0] = 'M';
    pe[1] = 'Z';
    // 0x40 at 0x18 marks a new-style header, whose position 0x3C then gives as 0x40, where the PE
    // signature goes.
    pe[0x18] = 0x40;
    StoreU32(&pe[0x3C], 0x40);
    std::memcpy(&pe[0x40], "PE\0\0", 4);
    StoreU16(&pe[0x40 + 6], 1); // one section
    StoreU16(&pe[0x40 + 20], 0xE0); // optional header size
    // 0x10B is the PE32 magic; the optional header starts at 0x58, and its resource entry at 0x58
    // + 112 = 0x40 + 136.
    StoreU16(&pe[0x40 + 24], 0x10B); // 32-bit
    StoreU32(&pe[0x40 + 136], 0x1000); // resource directory address
    // The section table follows the optional header at 0x58 + 0xE0 = 0x138: virtual size at +8,
    // address at +12, file position at +20; 0x200 lies past the 0x170-byte buffer.
    StoreU32(&pe[0x138 + 8], 0x1000); // the section: its size, address and file position
    StoreU32(&pe[0x138 + 12], 0x1000);
    StoreU32(&pe[0x138 + 20], 0x200);
    const CPEResourceFile damaged { ByteSpan(pe) };
    // The headers parse, so the state is Pe, while the result reports the unreachable resource
    // section as Damaged.
    EXPECT_EQ(damaged.GetState(), CPEResourceFile::State::Pe);
    EXPECT_EQ(damaged.GetResult().failure, IoFailure::Damaged);
    EXPECT_FALSE(damaged.FindType(kResourceGroupIcon));

    // A new-header pointer far outside the file.
    dos[0x18] = 0x40;
    // The pointer lies far past the 128-byte file, so no PE header is read.
    StoreU32(&dos[0x3C], 0xFFFFFFF0u);
    WriteBytes(dir / "far.exe", dos);
    CPEResourceFile far((dir / "far.exe").string());
    EXPECT_EQ(far.GetState(), CPEResourceFile::State::NotPe);
    EXPECT_FALSE(far.FindType(kResourceGroupIcon));
}

TEST(PEResourceFile, IndexFindsWhatAScanFinds)
{
    auto bytes = MakeSharedGroupExecutable({ 1, 1, 4, 1, 16 });
    // Icon entries 1, 2, 1 and 5 (high bits beyond the 16-bit identifier): the first 1 is the one found.
    const size_t iconEntries = 0x200 + 32 + 16;
    // Entries are 8 bytes with the name or id word first, so +16 and +24 are the third and fourth
    // entries.
    StoreU32(&bytes[iconEntries + 8 * 2], 1);
    StoreU32(&bytes[iconEntries + 8 * 3], 0x10005);
    CPEResourceFile file(bytes);
    const auto dir = file.FindType(kResourceIcon);
    ASSERT_TRUE(dir);
    // The index is built once from the directory; each lookup below must pick the same entry as
    // the linear scan.
    const CPEResourceIndex index(*dir);
    // 0x10001 matches 1 in its low 16 bits only; whatever the scan decides, the index must decide
    // too.
    for (uint32_t id : { 0u, 1u, 2u, 3u, 5u, 0x10001u }) {
        const auto indexed = index.FindEntry(id);
        const auto scanned = dir->FindEntry(id);
        ASSERT_EQ(bool(indexed), bool(scanned)) << id;
        if (indexed) {
            EXPECT_EQ(indexed->GetIndex(), scanned->GetIndex()) << id;
        }
    }
    // Of the two entries with id 1, both lookups take the first, at index 0.
    EXPECT_EQ(index.FindEntry(1)->GetIndex(), 0u);
    // Id 5 finds the fourth entry, 0x10005, because only the low 16 bits are compared.
    EXPECT_EQ(index.FindEntry(5)->GetIndex(), 3u);
    EXPECT_FALSE(index.FindEntry(3));
}
