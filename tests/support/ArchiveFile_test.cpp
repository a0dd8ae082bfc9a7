/*
 * Tests CArchiveFile, which keeps named members in a data area placed after any file's own bytes,
 * followed by a directory and a 16-byte trailer. Members are written stored, LZ-coded,
 * block-sorted, zlib-coded, marked, or into a shared solid block that is a member itself, then
 * read back, renamed, removed, replaced and compacted, and older directory layouts built by hand
 * must still read. Damaged or hostile archives must fail without being overwritten and without
 * allocating what they claim, which g_largestAllocation measures. Each writer lives in its own
 * scope, so the archive is closed before it is opened again.
 */
#include "platform/AtomicFile.h"
#include "support/Base64.h"
#include "support/archive/ArchiveFile.h"
#include "support/archive/BlockCoder.h"
#include "support/archive/Crc32.h"
#include "testutil/LargestAllocation.h"
#include "testutil/TempDir.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

Bytes bytesOf(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const fs::path& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}

Bytes fileBytes(const fs::path& path)
{
    const std::string s = fileText(path);
    return Bytes(s.begin(), s.end());
}

// About one byte in four is random and the rest cycle through 'a' to 'g', so the data compresses
// only in part.
Bytes sample(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(rng() % 4 == 0 ? rng() : 'a' + i % 7);
    return out;
}

// options are passed to AddMember; flags are what the entry must then report.
struct Kind
{
    const char* name;
    unsigned options;
    uint32_t flags;
};

// Solid members report only kEntrySolid whether or not kAddCompress is given, and "empty" adds a
// member with no bytes.
const Kind kKinds[] = {
    { "stored", 0, 0 },
    { "lz", kAddCompress, kEntryCompressed },
    { "block", kAddCompress | kAddBlockSort, kEntryCompressed | kEntryBlockSorted },
    { "zlib", kAddCompress | kAddZlib, kEntryCompressed | kEntryZlib },
    { "marked lz", kAddCompress | kAddMark, kEntryCompressed | kEntryMarked },
    { "solid one", kAddSolid | kAddCompress, kEntrySolid },
    { "solid two", kAddSolid, kEntrySolid },
    { "empty", 0, 0 },
};

Bytes contentFor(const Kind& kind, size_t index)
{
    // Sizes start at 3000 and grow by 977 bytes per kind, each seeded by its index.
    return std::string_view(kind.name) == "empty" ? Bytes() : sample(3000 + index * 977, uint32_t(index));
}

TEST(ArchiveFile, EveryMemberKindRoundTrips)
{
    qn::test::TempDir dir;
    const std::string path = dir / "all.dat";
    {
        // true opens the file for writing.
        CArchiveFile archive(path, true);
        ASSERT_FALSE(archive.Failed());
        for (size_t i = 0; i < std::size(kKinds); ++i)
            ASSERT_NE(
                archive.AddMember(contentFor(kKinds[i], i), kKinds[i].name, kKinds[i].options), nullptr);
    }
    CArchiveFile archive(path, false);
    ASSERT_FALSE(archive.Failed()) << archive.LastResult().reason;
    // The solid block is a member of its own.
    EXPECT_EQ(archive.GetEntryCount(), int(std::size(kKinds)) + 1);
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        const Kind& kind = kKinds[i];
        const Bytes expected = contentFor(kind, i);
        const ArchiveEntry* e = archive.FindEntry(kind.name);
        ASSERT_NE(e, nullptr) << kind.name;
        EXPECT_EQ(e->flags, kind.flags) << kind.name;
        EXPECT_EQ(e->size, expected.size()) << kind.name;
        EXPECT_EQ(e->crc, Crc32(expected)) << kind.name;
        Bytes read;
        // true asks for the CRC check; in the forged entries at the end, a bad CRC reads without
        // it.
        ASSERT_TRUE(archive.ReadMember(kind.name, true, read)) << kind.name << archive.LastResult().reason;
        EXPECT_TRUE(read == expected) << kind.name;
    }
    // A missing name gives an empty string and sets Failed, even though opening succeeded.
    EXPECT_TRUE(archive.ReadMemberAsString("missing").empty());
    EXPECT_TRUE(archive.Failed());
}

TEST(ArchiveFile, AppendsToAnyFileAndKeepsItsBytes)
{
    qn::test::TempDir dir;
    const fs::path path = dir / "notes.txt";
    const std::string text = "A plain text file.\n";
    writeText(path, text);
    // A plain file with no trailer does not open for reading.
    EXPECT_TRUE(CArchiveFile(path, false).Failed());
    {
        CArchiveFile archive(path, true);
        ASSERT_FALSE(archive.Failed());
        ASSERT_NE(archive.AddMemberFromString("member", "stored bytes", false), nullptr);
        ASSERT_NE(archive.AddMember(bytesOf("as is"), "plain", 0), nullptr);
    }
    const std::string all = fileText(path);
    EXPECT_EQ(all.substr(0, text.size()), text);
    // The trailer's first four bytes are its signature.
    EXPECT_EQ(all.substr(all.size() - 16, 4), "sRBV");
    const Bytes tail = bytesOf(all.substr(all.size() - 16));
    const ArchiveEntry* e = nullptr;
    CArchiveFile archive(path, false);
    ASSERT_FALSE(archive.Failed());
    e = archive.FindEntry("member");
    ASSERT_NE(e, nullptr);
    // The data length covers both members, after the text.
    EXPECT_EQ(LoadU32(tail.data() + 4), e->packedSize + 5);
    EXPECT_EQ(archive.ReadMemberAsString("member"), "stored bytes");
    EXPECT_EQ(archive.ReadMemberAsString("plain"), "as is");
}

TEST(ArchiveFile, ReplacedMembersKeepTheirBytesUntilCopied)
{
    qn::test::TempDir dir;
    const fs::path path = dir / "a.dat";
    {
        CArchiveFile archive(path, true);
        archive.AddMember(sample(5000, 1), "x", 0);
        archive.AddMember(bytesOf("second"), "x", 0);
        archive.AddMemberFromString("kept", "kept text", false);
    }
    const uint64_t size = fs::file_size(path);
    CArchiveFile archive(path, false);
    // "x" added twice keeps one entry, so the two names count 2, but the first 5000 bytes of "x"
    // remain in the file.
    EXPECT_EQ(archive.GetEntryCount(), 2);
    EXPECT_EQ(archive.ReadMemberAsString("x"), "second");
    Bytes copy { 'p', 'r', 'e' };
    // CopyTo appends a compacted archive after the "pre" already in copy; without the replaced
    // 5000 bytes it comes out more than 4000 bytes smaller, prefix included.
    ASSERT_TRUE(archive.CopyTo(copy));
    EXPECT_LT(copy.size(), size - 4000);
    // Opened from memory, the archive is found behind "pre" just as it is found behind any file's
    // bytes.
    CArchiveFile compact(copy);
    ASSERT_FALSE(compact.Failed());
    EXPECT_EQ(compact.ReadMemberAsString("x"), "second");
    EXPECT_EQ(compact.ReadMemberAsString("kept"), "kept text");
}

TEST(ArchiveFile, ListsNamesInByteOrderAndEditsTheDirectory)
{
    qn::test::TempDir dir;
    const fs::path path = dir / "n.dat";
    {
        CArchiveFile archive(path, true);
        for (const char* name : { "a", "B", "\xC3\xA9", "_" })
            archive.AddMemberFromString(name, name, false);
        // RemoveMember returns how many entries it removed: 1, then 0 once the name is gone.
        EXPECT_EQ(archive.RemoveMember("_"), 1);
        EXPECT_EQ(archive.RemoveMember("_"), 0);
        EXPECT_TRUE(archive.RenameMember("a", "c"));
        EXPECT_FALSE(archive.RenameMember("zz", "y"));
    }
    CArchiveFile archive(path, false);
    std::vector<std::string> names;
    for (const ArchiveEntry* e = archive.GetFirstEntry(); e; e = archive.GetNextEntry())
        names.push_back(e->name);
    // Names sort by byte value: 'B' (0x42), then 'c' (0x63), then the two-byte 0xC3 0xA9.
    EXPECT_EQ(names, (std::vector<std::string> { "B", "c", "\xC3\xA9" }));
    // The renamed entry keeps the text of "a".
    EXPECT_EQ(archive.ReadMemberAsString("c"), "a");
}

TEST(ArchiveFile, ReopenedForWritingKeepsEarlierMembers)
{
    qn::test::TempDir dir;
    const fs::path path = dir / "w.dat";
    {
        CArchiveFile archive(path, true);
        archive.AddSolidText("s1", "solid one");
        archive.AddSolidText("s2", "solid two");
        archive.AddSolidText("s3", "solid three");
        archive.AddMemberFromString("m1", "member one", false);
    }
    {
        CArchiveFile archive(path, true);
        ASSERT_FALSE(archive.Failed());
        // Reopened for writing, the solid block takes a new text for s2 and a new member s4, and
        // the members of both sessions survive.
        EXPECT_NE(archive.AddSolidText("s2", "solid two again"), nullptr);
        EXPECT_NE(archive.AddSolidText("s4", "solid four"), nullptr);
        archive.AddMemberFromString("m2", "member two", false);
    }
    CArchiveFile archive(path, false);
    const std::pair<const char*, const char*> expected[] = { { "m1", "member one" }, { "m2", "member two" },
        { "s1", "solid one" }, { "s2", "solid two again" }, { "s3", "solid three" }, { "s4", "solid four" } };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(archive.ReadMemberAsString(name), text) << name;
    // 10 is the length of "solid four", the member's own size rather than that of the solid block.
    EXPECT_EQ(archive.FindEntry("s4")->size, 10u);
}

TEST(ArchiveFile, ADamagedSolidBlockTakesNoNewSolidMembers)
{
    qn::test::TempDir dir;
    const fs::path path = dir / "d.dat";
    {
        CArchiveFile archive(path, true);
        archive.AddMember(sample(20'000, 4), "s1", kAddSolid);
        archive.AddMemberFromString("m1", "member one", false);
    }
    std::string bytes = fileText(path);
    {
        const ByteSpan view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        CArchiveFile archive(view);
        // A view over the bytes in memory finds the solid block, an entry named kSolidName, so
        // that a byte in its middle can be flipped.
        const ArchiveEntry* block = archive.FindEntry(CArchiveFile::kSolidName);
        ASSERT_NE(block, nullptr);
        // Entry offsets count from the data start, so the position in the file adds
        // GetDataStart().
        bytes[archive.GetDataStart() + block->offset + block->packedSize / 2] ^= 0x10;
    }
    WriteFileAtomically(path, bytes);
    {
        CArchiveFile archive(path, true);
        ASSERT_FALSE(archive.Failed());
        // New solid text cannot join a damaged block and is refused as Damaged, while the archive
        // still takes plain members.
        EXPECT_EQ(archive.AddSolidText("s2", "solid two"), nullptr);
        EXPECT_EQ(archive.LastResult().failure, IoFailure::Damaged);
        EXPECT_NE(archive.AddMemberFromString("m2", "member two", false), nullptr);
    }
    CArchiveFile archive(path, false);
    EXPECT_EQ(archive.ReadMemberAsString("m1"), "member one");
    EXPECT_EQ(archive.ReadMemberAsString("m2"), "member two");
    EXPECT_EQ(archive.FindEntry("s2"), nullptr);
    ASSERT_NE(archive.FindEntry("s1"), nullptr);
    Bytes read;
    // s1 keeps its entry but cannot be read.
    EXPECT_FALSE(archive.ReadMember("s1", true, read));
}

TEST(ArchiveFile, ADamagedSolidBlockIsDecodedOnceAndFailsEachOfItsMembers)
{
    qn::test::TempDir dir;
    const fs::path path = dir / "once.dat";
    {
        CArchiveFile archive(path, true);
        for (int i = 0; i < 5; ++i)
            archive.AddMember(sample(4'000, uint32_t(i)), "s" + std::to_string(i), kAddSolid);
        archive.AddMemberFromString("m1", "member one", false);
    }
    const std::string intact = fileText(path);
    std::string damaged = intact;
    {
        CArchiveFile archive(path, false);
        const ArchiveEntry* block = archive.FindEntry(CArchiveFile::kSolidName);
        ASSERT_NE(block, nullptr);
        damaged[archive.GetDataStart() + block->offset + block->packedSize / 2] ^= 0x10;
    }
    writeText(path, damaged);
    CArchiveFile archive(path, false);
    ASSERT_FALSE(archive.Failed());
    // Mended on disk after the block failed to load: it is not read again.
    writeText(path, intact);
    Bytes read;
    std::string reason;
    // The reason from s0 is compared for every member, so all five report the one failure kept
    // from the first load.
    for (int i = 0; i < 5; ++i) {
        const std::string name = "s" + std::to_string(i);
        EXPECT_FALSE(archive.ReadMember(name, true, read)) << name;
        EXPECT_EQ(archive.LastResult().failure, IoFailure::Damaged) << name;
        if (i == 0)
            reason = archive.LastResult().reason;
        EXPECT_EQ(archive.LastResult().reason, reason) << name;
    }
    EXPECT_FALSE(reason.empty());
    // Members outside the block still read.
    EXPECT_EQ(archive.ReadMemberAsString("m1"), "member one");
}

// A member from a file holds the file's bytes as they are; a file that cannot be read adds
// nothing and leaves the members already there.
TEST(ArchiveFile, AddsAMemberFromAFile)
{
    qn::test::TempDir dir;
    const fs::path path = dir / "f.dat";
    const Bytes content = sample(7000, 9);
    std::ofstream(dir / "source.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    {
        CArchiveFile archive(path, true);
        const ArchiveEntry* entry
            = archive.AddMemberFromFile((dir / "source.bin").string(), "packed", kAddCompress);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->size, content.size());
        ASSERT_NE(archive.AddMemberFromFile((dir / "source.bin").string(), "stored", 0), nullptr);
        EXPECT_EQ(archive.AddMemberFromFile((dir / "missing.bin").string(), "missing", 0), nullptr);
        // A missing file adds nothing and marks the archive Failed, yet the two members added
        // before it remain, as the count after reopening shows.
        EXPECT_TRUE(archive.Failed());
        // A directory path is refused as well.
        EXPECT_EQ(archive.AddMemberFromFile(dir.path().string(), "folder", 0), nullptr);
    }
    CArchiveFile archive(path, false);
    ASSERT_FALSE(archive.Failed());
    EXPECT_EQ(archive.GetEntryCount(), 2);
    for (const char* name : { "packed", "stored" }) {
        Bytes read;
        ASSERT_TRUE(archive.ReadMember(name, true, read)) << name;
        EXPECT_EQ(read, content) << name;
    }
    EXPECT_EQ(archive.FindEntry("missing"), nullptr);
}

TEST(ArchiveFile, ExtractsOnlyInsideTheFolder)
{
    qn::test::TempDir dir;
    const fs::path path = dir / "e.dat";
    fs::create_directory(dir / "out");
    {
        CArchiveFile archive(path, true);
        for (const char* name : { "../up.txt", "/tmp/abs.txt", "a/b.txt", "..", "ok.txt", "a\\b.txt" })
            archive.AddMemberFromString(name, "text", false);
    }
    CArchiveFile archive(path, false);
    const std::string folder = (dir / "out").string();
    // Names that climb out with "..", absolute paths, names holding '/' or '\\', and ".." itself
    // all extract nothing and return 0.
    for (const char* name : { "../up.txt", "/tmp/abs.txt", "a/b.txt", "..", "a\\b.txt" })
        EXPECT_EQ(archive.ExtractMember(name, folder, true), 0u) << name;
    // The 4 returned matches the four bytes of "text".
    EXPECT_EQ(archive.ExtractMember("ok.txt", folder, true), 4u);
    EXPECT_EQ(fileText(dir / "out" / "ok.txt"), "text");
    EXPECT_FALSE(fs::exists(dir / "up.txt"));
    std::vector<fs::path> made;
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        made.push_back(entry.path().filename());
    // Only ok.txt was created; no subfolder "a" was made for "a/b.txt".
    EXPECT_EQ(made, std::vector<fs::path> { "ok.txt" });
}

// ---- old directory formats, written by hand ----

void appendRecord(Bytes& out, size_t recordSize, size_t nameLength, const std::string& name, uint32_t offset,
    uint32_t size, uint32_t crc, uint32_t flags)
{
    // An old record holds the name in nameLength bytes, with at most nameLength - 1 of them copied
    // so it stays zero-terminated, then the offset, the size in two words, the CRC, a zero word
    // and the flags, 24 bytes after the name.
    Bytes record(recordSize, 0);
    std::memcpy(record.data(), name.data(), std::min(name.size(), nameLength - 1));
    StoreU32(record.data() + nameLength, offset);
    StoreU32(record.data() + nameLength + 4, size);
    StoreU32(record.data() + nameLength + 8, size);
    StoreU32(record.data() + nameLength + 12, crc);
    StoreU32(record.data() + nameLength + 20, flags);
    out.insert(out.end(), record.begin(), record.end());
}

// A data area holding "hello" and "world!", then the directory and trailer.
Bytes oldArchive(uint32_t trailerFlags)
{
    // The data area comes after the six bytes of "prefix", with "hello" at offset 0 and "world!"
    // at 5; the directory count, records and trailer follow.
    Bytes out = bytesOf("prefixhelloworld!");
    const uint32_t dataStart = 6;
    const size_t dataEnd = out.size();
    const bool compressed = trailerFlags & 0x100;
    // Bit 0x100 block-compresses the records; with it or with 0x200, each record is 64 bytes with
    // a 40-byte name, otherwise 48 bytes with a 24-byte name.
    const size_t recordSize = compressed || (trailerFlags & 0x200) ? 64 : 48;
    Bytes records;
    appendRecord(records, recordSize, recordSize - 24, "hello", 0, 5, Crc32(bytesOf("hello")), 0);
    appendRecord(records, recordSize, recordSize - 24, "world", 5, 6, Crc32(bytesOf("world!")), 0);
    AppendU32(out, 2);
    if (compressed)
        EXPECT_TRUE(BlockCompress(records, out).ok());
    else
        out.insert(out.end(), records.begin(), records.end());
    AppendU32(out, 0x56425273);
    AppendU32(out, uint32_t(dataEnd - dataStart));
    // After this word and the flags the file ends 8 bytes further on, so the value is minus the
    // distance from the file's end back to dataEnd, where the directory begins; the data length of
    // 11 then puts the data start at 6, past "prefix".
    AppendU32(out, uint32_t(-int32_t(out.size() + 8 - dataEnd)));
    AppendU32(out, trailerFlags);
    return out;
}

// A version 5 or 6 list (no CRC field; version 5 keeps only the low three flag
// bits) over "hello" stored, a solid block holding "abcdef" and the solid
// member "s" holding "cde".
Bytes listArchive(uint32_t version)
{
    Bytes out = bytesOf("hello");
    Bytes block;
    EXPECT_TRUE(BlockCompress(bytesOf("abcdef"), block).ok());
    out.insert(out.end(), block.begin(), block.end());
    Bytes list;
    auto entry
        = [&](const std::string& name, uint32_t offset, uint32_t packed, uint32_t size, uint32_t flags) {
              AppendU16(list, uint16_t(name.size()));
              AppendBytes(list, name.data(), name.size());
              for (uint32_t v : { offset, packed, size, 0u, 0u, flags })
                  AppendU32(list, v);
          };
    entry("hello", 0, 5, 5, 0);
    // s is 3 bytes from offset 2 of the solid block's content "abcdef", which gives "cde", and has
    // a packed size of 0.
    entry("s", 2, 0, 3, kEntrySolid);
    // The solid block starts at data offset 5, just past "hello".
    entry(CArchiveFile::kSolidName, 5, uint32_t(block.size()), 6, kEntryCompressed | kEntryBlockSorted);
    const size_t dataLength = out.size();
    // The list header: marker "ix50", the list's unpacked size, the entry count 3, then the
    // block-compressed list.
    AppendBytes(out, "ix50", 4);
    AppendU32(out, uint32_t(list.size()));
    AppendU32(out, 3);
    EXPECT_TRUE(BlockCompress(list, out).ok());
    AppendU32(out, 0x56425273);
    AppendU32(out, uint32_t(dataLength));
    AppendU32(out, uint32_t(-int32_t(out.size() + 8 - dataLength)));
    // The version takes the place of oldArchive's flag word.
    AppendU32(out, version);
    return out;
}

TEST(ArchiveFile, ReadsOlderDirectories)
{
    for (uint32_t flags : { 0x000u, 0x200u, 0x100u, 0x304u }) {
        const Bytes bytes = oldArchive(flags);
        CArchiveFile archive(bytes);
        ASSERT_FALSE(archive.Failed()) << flags << archive.LastResult().reason;
        EXPECT_EQ(archive.ReadMemberAsString("hello"), "hello") << flags;
        EXPECT_EQ(archive.ReadMemberAsString("world"), "world!") << flags;
        // Entries read from these layouts report a nonzero time.
        EXPECT_NE(archive.FindEntry("hello")->time, 0u);
    }
    // Entries without a CRC are read without a check; version 5 lost the solid bit.
    const Bytes v5 = listArchive(5);
    CArchiveFile five(v5);
    ASSERT_FALSE(five.Failed());
    EXPECT_EQ(five.ReadMemberAsString("hello"), "hello");
    EXPECT_EQ(five.FindEntry("s")->flags, 0u);
    const Bytes six = listArchive(6);
    CArchiveFile fromMemory(six);
    ASSERT_FALSE(fromMemory.Failed());
    EXPECT_EQ(fromMemory.ReadMemberAsString("hello"), "hello");
    EXPECT_EQ(fromMemory.ReadMemberAsString("s"), "cde");
    // Rewritten, the directory gives every entry the CRC of its bytes.
    qn::test::TempDir dir;
    const fs::path path = dir / "six.dat";
    WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(six.data()), six.size()));
    {
        CArchiveFile archive(path, true);
        EXPECT_NE(archive.AddSolidText("t", "new"), nullptr);
    }
    CArchiveFile rewritten(path, false);
    ASSERT_FALSE(rewritten.Failed());
    for (const auto& [name, text] : { std::pair { "hello", "hello" }, { "s", "cde" }, { "t", "new" } }) {
        EXPECT_EQ(rewritten.ReadMemberAsString(name), text) << name;
        EXPECT_EQ(rewritten.FindEntry(name)->crc, Crc32(bytesOf(text))) << name;
    }
}

// ---- hostile archives ----

Bytes goodArchive(const qn::test::TempDir& dir)
{
    const fs::path path = dir / "good.dat";
    {
        CArchiveFile archive(path, true);
        archive.AddMemberFromString("text", "some text to keep", false);
        archive.AddMember(bytesOf("stored"), "stored", 0);
        archive.AddSolidText("solid", "solid text");
    }
    return fileBytes(path);
}

// back counts from the end: 4 reaches the trailer's last word, 8 the directory distance, 12 the
// data length and 16 the signature.
void setU32FromEnd(Bytes& b, size_t back, uint32_t v)
{
    StoreU32(b.data() + b.size() - back, v);
}

TEST(ArchiveFile, RefusesHostileArchives)
{
    qn::test::TempDir dir;
    const Bytes good = goodArchive(dir);
    struct Case
    {
        const char* name;
        std::function<void(Bytes&)> corrupt;
    };
    const Case cases[] = {
        { "version 8", [](Bytes& b) { setU32FromEnd(b, 4, 0x308); } },
        { "version 15", [](Bytes& b) { setU32FromEnd(b, 4, 0x30F); } },
        { "no signature", [](Bytes& b) { b[b.size() - 16] = 'x'; } },
        { "directory after the trailer", [](Bytes& b) { setU32FromEnd(b, 8, 0x10); } },
        { "directory inside the trailer", [](Bytes& b) { setU32FromEnd(b, 8, uint32_t(-8)); } },
        { "directory before the file", [](Bytes& b) { setU32FromEnd(b, 8, 0x80000000u); } },
        { "data longer than the file", [](Bytes& b) { setU32FromEnd(b, 12, 0xFFFFFFF0u); } },
        { "bad list marker",
            [](Bytes& b) {
                // The directory starts at the file's end plus the negative distance stored 8 bytes
                // from the end; the marker comes first, the unpacked list size at +4 and the entry
                // count at +8.
                const int32_t back = int32_t(LoadU32(b.data() + b.size() - 8));
                b[size_t(int64_t(b.size()) + back)] = 'X';
            } },
        { "huge raw size",
            [](Bytes& b) {
                const int32_t back = int32_t(LoadU32(b.data() + b.size() - 8));
                StoreU32(b.data() + int64_t(b.size()) + back + 4, 0xFFFFFFFFu);
            } },
        { "raw size too large for the list",
            [](Bytes& b) {
                const int32_t back = int32_t(LoadU32(b.data() + b.size() - 8));
                uint8_t* p = b.data() + int64_t(b.size()) + back + 4;
                // One more than the list's real unpacked size.
                StoreU32(p, LoadU32(p) + 1);
            } },
        { "count beyond the list",
            [](Bytes& b) {
                const int32_t back = int32_t(LoadU32(b.data() + b.size() - 8));
                StoreU32(b.data() + int64_t(b.size()) + back + 8, 0xFFFFFFFFu);
            } },
        { "truncated", [](Bytes& b) { b.erase(b.begin() + ptrdiff_t(b.size() / 2), b.end() - 16); } },
        { "only a trailer", [](Bytes& b) { b.erase(b.begin(), b.end() - 16); } },
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        c.corrupt(bad);
        CArchiveFile archive(bad);
        EXPECT_TRUE(archive.Failed()) << c.name;
        EXPECT_TRUE(archive.ReadMemberAsString("text").empty()) << c.name;
        // On disk, opened for writing, a damaged archive is refused, not overwritten.
        const fs::path path = dir / "bad.dat";
        WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bad.data()), bad.size()));
        {
            CArchiveFile writable(path, true);
            // When opening for writing succeeds, it must report no failure and start from an empty
            // directory, never from what the damaged one lists.
            if (!writable.Failed()) {
                EXPECT_EQ(writable.LastResult().failure, IoFailure::None);
                EXPECT_EQ(writable.GetEntryCount(), 0) << c.name;
            }
            EXPECT_EQ(writable.AddMemberFromString("new", "x", false) != nullptr, !writable.Failed())
                << c.name;
        }
        const Bytes after = fileBytes(path);
        // The damaged bytes stay unchanged at the start of the file; anything added comes after
        // them.
        EXPECT_TRUE(std::equal(bad.begin(), bad.end(), after.begin())) << c.name;
    }
}

TEST(ArchiveFile, ClaimedSizesAreCheckedBeforeAnythingThatLargeIsMade)
{
    // 234 bytes whose directory says its entry list unpacks to 50331855 bytes.
    const auto hostile
        = Base64Decode("UmVzSn////pXjzoPD31rge2sfKr/"
                       "aYwx19UbGBF7aB6HbUnuvltoyVQQYugAc3RvcmVkKwBsev74CQEAAHheq8rJTKqCYgAheAUUUmVz"
                       "Sn////xjAAAAAAAAAABtq/4uoABpeDUwzwAAAwYAAABSZXNKf///"
                       "w2RW94vBxZPV+c8VpoyYu7gy7LOfcWAsqOgFeRnDzc3WBFm5yROG"
                       "w9tZMVR10xfpj5Ec1Td2nU0XFFYrIFVh4o4ri+UAAAAAAAAAJMzIwabLowRjxuXRFp6ijkXyj+"
                       "Elt9JvgABzUkJWYgAAAHj///8HAwAA");
    ASSERT_TRUE(hostile);
    // g_largestAllocation is reset before each check and then holds the largest allocation made
    // since; 8 MiB is far below the size the directory claims.
    g_largestAllocation = 0;
    EXPECT_TRUE(CArchiveFile(*hostile).Failed());
    EXPECT_LT(g_largestAllocation.load(), size_t(8) << 20);

    // Members of every kind that claim 200 MB from a few bytes.
    qn::test::TempDir dir;
    const fs::path path = dir / "claims.dat";
    {
        CArchiveFile archive(path, true);
        for (const Kind& kind : kKinds) {
            archive.AddMemberFromString("padding", std::string(300, 'p'), true);
            ArchiveEntry e = *archive.AddMember(bytesOf("a few bytes"), kind.name, kind.options);
            // 200u << 20 is 200 MiB, claimed for eleven bytes; SetEntry writes the changed copy
            // back into the directory.
            e.size = 200u << 20;
            archive.SetEntry(e);
        }
    }
    CArchiveFile archive(path, false);
    ASSERT_FALSE(archive.Failed());
    for (const Kind& kind : kKinds) {
        Bytes read;
        g_largestAllocation = 0;
        // Even with the CRC check off the read fails, and it fails before anything near 200 MiB is
        // allocated.
        EXPECT_FALSE(archive.ReadMember(kind.name, false, read)) << kind.name;
        EXPECT_LT(g_largestAllocation.load(), size_t(8) << 20) << kind.name;
    }
}

TEST(ArchiveFile, BlockSortedMembersAreDecodedWithinTheirSize)
{
    // Two alternating bytes: each 900 k block packs into a few bytes and
    // decodes to itself, so the output grows block by block.
    Bytes alternating(4'500'000);
    for (size_t i = 0; i < alternating.size(); ++i)
        alternating[i] = uint8_t('a' + i % 2);
    qn::test::TempDir dir;
    const fs::path path = dir / "sizes.dat";
    {
        CArchiveFile archive(path, true);
        archive.AddMember(alternating, "whole", kAddCompress | kAddBlockSort);
        ArchiveEntry e = *archive.FindEntry("whole");
        // The copy points at the same packed bytes but claims 3008, with the CRC of those first
        // bytes, so only its size is wrong and the first 900 k block's output already exceeds it.
        e.name = "claims less";
        e.size = 3008;
        e.crc = Crc32(ByteSpan(alternating.data(), e.size));
        archive.SetEntry(e);
    }
    CArchiveFile archive(path, false);
    Bytes read;
    // Never more room than the member's size, also while its blocks come in.
    g_largestAllocation = 0;
    ASSERT_TRUE(archive.ReadMember("whole", true, read));
    EXPECT_EQ(read, alternating);
    EXPECT_LE(g_largestAllocation.load(), alternating.size());
    // A block that holds more than the size is refused before any work is sized for it.
    g_largestAllocation = 0;
    EXPECT_FALSE(archive.ReadMember("claims less", true, read));
    EXPECT_EQ(archive.LastResult().failure, IoFailure::Damaged);
    EXPECT_LT(g_largestAllocation.load(), size_t(64) << 10);
}

TEST(ArchiveFile, MembersThatDoNotHoldTogetherReadAsMissing)
{
    qn::test::TempDir dir;
    const fs::path path = dir / "m.dat";
    const std::string text = "text that compresses, text that compresses";
    {
        CArchiveFile archive(path, true);
        for (const Kind& kind : kKinds)
            archive.AddMember(bytesOf(text), kind.name, kind.options);
        // Each forged entry starts from the one before: "bad crc" flips the CRC, "too long" adds
        // one to the size, "outside" moves the offset past the data, and "short" returns to the
        // real offset with the size one under the real one, all keeping the flipped CRC.
        for (const Kind& kind : kKinds) {
            ArchiveEntry e = *archive.FindEntry(kind.name);
            e.name = std::string(kind.name) + " bad crc";
            e.crc ^= 1;
            archive.SetEntry(e);
            e.name = std::string(kind.name) + " too long";
            e.size += 1;
            archive.SetEntry(e);
            e.name = std::string(kind.name) + " outside";
            e.offset = 0xFFFFFFF0u;
            archive.SetEntry(e);
            e.name = std::string(kind.name) + " short";
            e.size -= 2;
            e.offset = archive.FindEntry(kind.name)->offset;
            archive.SetEntry(e);
        }
    }
    CArchiveFile archive(path, false);
    ASSERT_FALSE(archive.Failed());
    Bytes read;
    for (const Kind& kind : kKinds) {
        const std::string name = kind.name;
        EXPECT_EQ(archive.ReadMemberAsString(name), text) << name;
        EXPECT_FALSE(archive.ReadMember(name + " bad crc", true, read)) << name;
        // With the check off, the flipped CRC goes unnoticed.
        EXPECT_TRUE(archive.ReadMember(name + " bad crc", false, read)) << name;
        // Only the CRC tells a solid member read too long from its neighbour's bytes.
        const bool solid = kind.options & kAddSolid;
        EXPECT_FALSE(archive.ReadMember(name + " too long", true, read)) << name;
        if (!solid) {
            EXPECT_FALSE(archive.ReadMember(name + " too long", false, read)) << name;
        }
        EXPECT_FALSE(archive.ReadMember(name + " outside", false, read)) << name;
        // A failed read leaves read empty.
        EXPECT_TRUE(read.empty());
        // A stored, solid or zlib member read shorter gives its first bytes and is only caught
        // by its CRC; the other coders fail outright.
        const bool zlib = kind.options & kAddZlib;
        const bool coded = (kind.options & kAddCompress) && !solid && !zlib;
        EXPECT_EQ(archive.ReadMember(name + " short", false, read), !coded) << name;
        if (!coded) {
            EXPECT_EQ(std::string(read.begin(), read.end()), text.substr(0, text.size() - 1)) << name;
        }
        // With the check on, the short read fails, since its CRC was flipped as well.
        EXPECT_FALSE(archive.ReadMember(name + " short", true, read)) << name;
    }
}

} // namespace
