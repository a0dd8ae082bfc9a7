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

const char* const kLanguage = "[Info]\nprogram=Quindel\nversion=840\nName=English\n"
                              "[Main]\n0=Quindel Nemi\nOpen = Open...\n[main]\nsave=Save\n";

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void makeArchive(const fs::path& path)
{
    CArchiveFile archive(path, true);
    archive.AddMemberFromString("English.lng", kLanguage, false);
    archive.AddSolidText("solid.lng", "[S]\na=1\n");
    archive.AddMember(ByteSpan(reinterpret_cast<const uint8_t*>("stored"), 6), "stored", 0);
}

TEST(ArchiveMemberStore, AnswersAsTheSameTextFromAPlainFile)
{
    qn::test::TempDir dir;
    makeArchive(dir / "lang.dat");
    WriteFileAtomically(dir / "English.lng", kLanguage);
    CIniFile member;
    member.LoadMember(dir / "lang.dat", "English.lng", false);
    CIniFile plain((dir / "English.lng").string(), true, false);
    EXPECT_TRUE(member.IsInMemory());
    EXPECT_FALSE(member.IsEmpty());
    for (const auto& [section, key] :
        std::vector<std::pair<const char*, const char*>> { { "info", "PROGRAM" }, { "INFO", "name" },
            { "Main", "0" }, { "main", "open" }, { "MAIN", "Save" }, { "main", "missing" } })
        EXPECT_EQ(member.GetString(section, key, "default"), plain.GetString(section, key, "default"))
            << section << "/" << key;
    EXPECT_EQ(member.GetInt("Info", "version", 0), 840);
}

TEST(ArchiveMemberStore, MissingOrDamagedMembersGiveAnEmptyStore)
{
    qn::test::TempDir dir;
    makeArchive(dir / "lang.dat");
    {
        CArchiveFile archive(dir / "lang.dat", true);
        ArchiveEntry e = *archive.FindEntry("English.lng");
        e.name = "Damaged.lng";
        e.crc ^= 1;
        archive.SetEntry(e);
    }
    const std::pair<fs::path, std::string> cases[] = {
        { dir / "lang.dat", "" }, // the empty member name
        { dir / "lang.dat", "German.lng" }, { dir / "lang.dat", "Damaged.lng" },
        { dir / "nothing.dat", "English.lng" }, { dir / "English.lng", "English.lng" }, // not an archive
    };
    WriteFileAtomically(dir / "English.lng", kLanguage);
    for (const auto& [archive, member] : cases) {
        CIniFile ini;
        ini.LoadMember(archive, member, false);
        EXPECT_TRUE(ini.IsEmpty()) << archive << "|" << member;
        EXPECT_EQ(ini.GetString("Main", "0", "none"), "none");
    }
}

TEST(ArchiveMemberStore, SavingKeepsEveryOtherMemberAndWhatCameBefore)
{
    qn::test::TempDir dir;
    const fs::path path = dir / "lang.dat";
    const std::string before = "bytes of the file the archive follows";
    WriteFileAtomically(path, before);
    makeArchive(path);
    CIniFile ini;
    ini.LoadMember(path, "English.lng", false);
    ini.WriteString("Main", "0", "Renamed");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(fileText(path).substr(0, before.size()), before);
    CArchiveFile archive(path, false);
    ASSERT_FALSE(archive.Failed());
    EXPECT_EQ(archive.FindEntry("English.lng")->flags, uint32_t(kEntryCompressed | kEntryBlockSorted));
    EXPECT_EQ(archive.ReadMemberAsString("solid.lng"), "[S]\na=1\n");
    EXPECT_EQ(archive.ReadMemberAsString("stored"), "stored");
    CIniFile again;
    again.LoadMember(path, "English.lng", false);
    EXPECT_EQ(again.GetString("Main", "0", ""), "Renamed");
    EXPECT_EQ(again.GetString("main", "save", ""), "Save");
    // Nothing is left behind in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ArchiveMemberStore, SavingMakesOrExtendsTheFileAndRefusesADamagedArchive)
{
    qn::test::TempDir dir;
    // A new archive; the member may have the empty name.
    CIniFile fresh;
    fresh.LoadMember(dir / "new.dat", "", true);
    fresh.WriteString("K", "v", "1");
    ASSERT_TRUE(fresh.Save());
    CIniFile back;
    back.LoadMember(dir / "new.dat", "", true);
    EXPECT_EQ(back.GetString("K", "v", ""), "1");
    // A file that is not an archive keeps its bytes; the archive follows them.
    WriteFileAtomically(dir / "plain.txt", "plain text\n");
    CIniFile plain;
    plain.LoadMember(dir / "plain.txt", "m", false);
    plain.WriteString("a", "b", "c");
    ASSERT_TRUE(plain.Save());
    EXPECT_EQ(fileText(dir / "plain.txt").substr(0, 11), "plain text\n");
    EXPECT_EQ(CArchiveFile(dir / "plain.txt", false).ReadMemberAsString("m"), "[a]\nb=c\n");
    // A damaged archive is left as it was.
    makeArchive(dir / "bad.dat");
    std::string bytes = fileText(dir / "bad.dat");
    bytes[bytes.size() - 8] = 0x10; // the directory would lie behind the trailer
    WriteFileAtomically(dir / "bad.dat", bytes);
    CIniFile damaged;
    damaged.LoadMember(dir / "bad.dat", "English.lng", false);
    damaged.WriteString("a", "b", "c");
    EXPECT_FALSE(damaged.Save());
    EXPECT_EQ(fileText(dir / "bad.dat"), bytes);
}

} // namespace
