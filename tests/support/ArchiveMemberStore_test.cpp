/*
 * Tests a CIniFile whose name has the form archive|member, which reads and writes one member of a
 * CArchiveFile as if it were a plain INI file. Each test builds an archive with makeArchive in a
 * fresh temporary folder and opens it by a name from memberName. It then compares the store's
 * answers with a plain copy, or reads the archive back directly. A name counts as a member only
 * when the part before the bar is an existing archive; otherwise the whole name, bars included, is
 * a plain file path.
 */
#include "platform/AtomicFile.h"
#include "support/IniFile.h"
#include "support/archive/ArchiveFile.h"
#include "testutil/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Mixed-case sections ([Main] and [main]) and spaces around an equals sign let the first test
// check that the member store follows the same lookup rules as a plain file.
const char* const kLanguage = "[Info]\nprogram=Quindel\nversion=840\nName=English\n"
                              "[Main]\n0=Quindel Nemi\nOpen = Open...\n[main]\nsave=Save\n";

// Binary mode keeps CR/LF endings and any leading bytes unchanged for byte-for-byte comparisons; a
// missing file gives an empty string.
std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Three members stored three ways: text from a string, solid text, and six raw bytes with flag
// value 0. Later tests check that saving one member leaves the other two readable.
void makeArchive(const fs::path& path)
{
    CArchiveFile archive(path, true);
    archive.AddMemberFromString("English.lng", kLanguage, false);
    archive.AddSolidText("solid.lng", "[S]\na=1\n");
    archive.AddMember(ByteSpan(reinterpret_cast<const uint8_t*>("stored"), 6), "stored", 0);
}

// For example, /tmp/x/lang.dat and English.lng give /tmp/x/lang.dat|English.lng.
std::string memberName(const fs::path& archive, const std::string& member)
{
    return archive.string() + "|" + member;
}

TEST(ArchiveMemberStore, AnswersAsTheSameTextFromAPlainFile)
{
    qn::test::TempDir dir;
    // The name splits at its last bar, so the archive's path may hold one.
    makeArchive(dir / "lang|1.dat");
    WriteFileAtomically(dir / "English.lng", kLanguage);
    // This name holds two bars; only the split at the second gives an existing archive and the
    // member English.lng.
    CIniFile member(memberName(dir / "lang|1.dat", "English.lng"), false, false);
    EXPECT_TRUE(member.IsArchiveMember());
    // GetFileName answers the archive's own path, not the combined name, and GetMemberName answers
    // the part after the bar.
    EXPECT_EQ(member.GetFileName(), (dir / "lang|1.dat").string());
    EXPECT_EQ(member.GetMemberName(), "English.lng");
    CIniFile plain((dir / "English.lng").string(), true, false);
    EXPECT_TRUE(member.IsInMemory());
    EXPECT_FALSE(member.IsEmpty());
    // Each pair varies the letter case of section and key; the last names no key, so both stores
    // must return "default".
    for (const auto& [section, key] :
        std::vector<std::pair<const char*, const char*>> { { "info", "PROGRAM" }, { "INFO", "name" },
            { "Main", "0" }, { "main", "open" }, { "MAIN", "Save" }, { "main", "missing" } })
        EXPECT_EQ(member.GetString(section, key, "default"), plain.GetString(section, key, "default"))
            << section << "/" << key;
    // Numbers parse from member text too: version=840 under [Info] gives 840.
    EXPECT_EQ(member.GetInt("Info", "version", 0), 840);
}

TEST(ArchiveMemberStore, MissingOrDamagedMembersGiveAnEmptyStore)
{
    qn::test::TempDir dir;
    makeArchive(dir / "lang.dat");
    {
        // The inner scope closes the archive before the cases below reopen it. The copied entry is
        // stored as Damaged.lng with its CRC's lowest bit flipped, so its checksum no longer fits
        // its data.
        CArchiveFile archive(dir / "lang.dat", true);
        ArchiveEntry e = *archive.FindEntry("English.lng");
        e.name = "Damaged.lng";
        e.crc ^= 1;
        archive.SetEntry(e);
    }
    // Every case names an existing archive, so each is still treated as a member, even when the
    // lookup fails.
    const std::pair<fs::path, std::string> cases[] = {
        { dir / "lang.dat", "" }, // the empty member name
        { dir / "lang.dat", "German.lng" },
        { dir / "lang.dat", "Damaged.lng" },
    };
    for (const auto& [archive, member] : cases) {
        // Default-constructed and then loaded, so Load is covered as well as the constructor.
        CIniFile ini;
        ini.Load(memberName(archive, member), false, false);
        EXPECT_TRUE(ini.IsArchiveMember()) << archive << "|" << member;
        EXPECT_TRUE(ini.IsInMemory());
        // A failed lookup raises no error; the store is just empty and every read falls back to
        // its default.
        EXPECT_TRUE(ini.IsEmpty()) << archive << "|" << member;
        EXPECT_EQ(ini.GetString("Main", "0", "none"), "none");
    }
}

TEST(ArchiveMemberStore, ABarBeforeWhichNoArchiveStandsIsPartOfAPlainName)
{
    qn::test::TempDir dir;
    makeArchive(dir / "lang.dat");
    WriteFileAtomically(dir / "English.lng", kLanguage);
    // Real folders and a file whose names hold bars, so each path splits at some bar into a part
    // that is not an archive.
    fs::create_directories(dir / "my|languages");
    fs::create_directories(dir / "a|b|c");
    WriteFileAtomically(dir / "my|languages" / "English.lng", kLanguage);
    WriteFileAtomically(dir / "a|b|c" / "English.lng", kLanguage);
    WriteFileAtomically(dir / "English.lng|copy", kLanguage);
    // folder.dat exists but is a folder, so a name ending in .dat before a bar is still no
    // archive.
    fs::create_directories(dir / "folder.dat");
    const fs::path plainFiles[] = {
        dir / "my|languages" / "English.lng", // the part before the bar does not exist
        dir / "a|b|c" / "English.lng", // nor before any other bar
        dir / "English.lng|copy", // a file that is no archive
    };
    for (const fs::path& path : plainFiles) {
        const CIniFile ini(path.string(), true, false);
        EXPECT_FALSE(ini.IsArchiveMember()) << path;
        EXPECT_EQ(ini.GetFileName(), path.string());
        EXPECT_EQ(ini.GetString("Main", "0", "none"), "Quindel Nemi") << path;
    }
    // Missing plain files: an empty store, and no archive is looked for.
    for (const fs::path& path : { dir / "nothing.dat|English.lng", dir / "folder.dat|English.lng" }) {
        // Load of a missing plain file gives an empty store.
        CIniFile ini;
        ini.Load(path.string(), true, false);
        EXPECT_FALSE(ini.IsArchiveMember()) << path;
        EXPECT_TRUE(ini.IsEmpty()) << path;
    }
}

TEST(ArchiveMemberStore, SavingKeepsEveryOtherMemberAndWhatCameBefore)
{
    qn::test::TempDir dir;
    const fs::path path = dir / "lang.dat";
    // makeArchive is called on a file that already holds these bytes, so the archive follows them;
    // Save must leave this prefix intact.
    const std::string before = "bytes of the file the archive follows";
    WriteFileAtomically(path, before);
    makeArchive(path);
    CIniFile ini(memberName(path, "English.lng"), true, false);
    ini.WriteString("Main", "0", "Renamed");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(fileText(path).substr(0, before.size()), before);
    CArchiveFile archive(path, false);
    ASSERT_FALSE(archive.Failed());
    // The rewritten member carries the compressed and block-sorted flags.
    EXPECT_EQ(archive.FindEntry("English.lng")->flags, uint32_t(kEntryCompressed | kEntryBlockSorted));
    EXPECT_EQ(archive.ReadMemberAsString("solid.lng"), "[S]\na=1\n");
    EXPECT_EQ(archive.ReadMemberAsString("stored"), "stored");
    // A fresh store re-reads the member: both the changed key and an untouched key under [main]
    // come back.
    CIniFile again(memberName(path, "English.lng"), true, false);
    EXPECT_EQ(again.GetString("Main", "0", ""), "Renamed");
    EXPECT_EQ(again.GetString("main", "save", ""), "Save");
    // Nothing is left behind in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ArchiveMemberStore, SavingAddsMembersAndRefusesWhatWouldLoseData)
{
    qn::test::TempDir dir;
    makeArchive(dir / "new.dat");
    // Member m does not exist yet; saving adds it to the archive.
    CIniFile fresh(memberName(dir / "new.dat", "m"), true, true);
    fresh.WriteString("K", "v", "1");
    ASSERT_TRUE(fresh.Save());
    EXPECT_EQ(CIniFile(memberName(dir / "new.dat", "m"), true, true).GetString("K", "v", ""), "1");
    // Member text is written with LF endings ("[K]\nv=1\n"), while the plain file saved below gets
    // CR/LF.
    EXPECT_EQ(CArchiveFile((dir / "new.dat").string(), false).ReadMemberAsString("m"), "[K]\nv=1\n");
    // The member with the empty name can be looked up but not saved: the text
    // would otherwise go to the archive's own name.
    CIniFile unnamed(memberName(dir / "new.dat", ""), true, true);
    unnamed.WriteString("K", "v", "2");
    IoResult why;
    EXPECT_FALSE(unnamed.Save(nullptr, &why));
    EXPECT_EQ(why.failure, IoFailure::CannotWrite);
    // The refused save leaves member m with its earlier value 1.
    EXPECT_EQ(CIniFile(memberName(dir / "new.dat", "m"), true, true).GetString("K", "v", ""), "1");
    // Before a file that is no archive the bar is part of a plain name: that
    // file stays as it was, and the store is saved under the whole name.
    WriteFileAtomically(dir / "plain.txt", "plain text\n");
    // plain.txt exists but is not an archive, so the whole name plain.txt|m becomes a new plain
    // file.
    CIniFile plain(memberName(dir / "plain.txt", "m"), true, false);
    plain.WriteString("a", "b", "c");
    ASSERT_TRUE(plain.Save());
    EXPECT_EQ(fileText(dir / "plain.txt"), "plain text\n");
    // A plain save uses CR/LF endings: [a], then b=c, each followed by \r\n.
    EXPECT_EQ(fileText(dir / "plain.txt|m"), "[a]\r\nb=c\r\n");
    // A damaged archive is left as it was.
    makeArchive(dir / "bad.dat");
    // The damaged bytes are kept so the last comparison proves that the refused save wrote
    // nothing.
    std::string bytes = fileText(dir / "bad.dat");
    bytes[bytes.size() - 8] = 0x10; // the directory would lie behind the trailer
    WriteFileAtomically(dir / "bad.dat", bytes);
    CIniFile damaged(memberName(dir / "bad.dat", "English.lng"), true, false);
    damaged.WriteString("a", "b", "c");
    EXPECT_FALSE(damaged.Save());
    EXPECT_EQ(fileText(dir / "bad.dat"), bytes);
}

} // namespace
