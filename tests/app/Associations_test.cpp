/*
 * Tests how ticked file types are given to the program in the user's mimeapps.list and given back.
 * Each test works in a temporary folder and settings store. ApplyAssociations writes the program's
 * desktop entry for each ticked type and keeps the type's previous default line as a "Backup
 * <extension>" value under the program's key; unticking restores that line. The helpers read that
 * value, a type's default handler and the raw text of the list.
 */
#include "app/Associations.h"

#include "platform/AppProfile.h"
#include "support/RegistryHelpers.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

constexpr size_t kIco = 0;
constexpr size_t kCur = 1;
constexpr size_t kPng = 7;

class AssociationsTest : public ::testing::Test
{
protected:
    std::string Backup(size_t type)
    {
        HKEY key = OpenRegKey(HKEY_CURRENT_USER, kProgramKeyPath, KEY_READ);
        std::string value = ReadRegString(key, (std::string("Backup ") + kFileTypes[type].extension).c_str(), "<none>");
        if (key)
            RegCloseKey(key);
        return value;
    }
    std::string Default(size_t type) { return ReadDefaultHandler(folders.MimeAppsList(), kFileTypes[type].mimeType); }
    void SetDefault(size_t type, const std::string& id)
    {
        ASSERT_TRUE(WriteDefaultHandler(folders.MimeAppsList(), kFileTypes[type].mimeType, id));
    }
    std::string ReadText()
    {
        std::ifstream in(folders.MimeAppsList());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    SAssociations Ticked(std::initializer_list<size_t> types)
    {
        SAssociations ticked {};
        for (size_t t : types)
            ticked[t] = true;
        return ticked;
    }

    qn::test::TempSettings settings;
    qn::test::TempDir dir;
    // Members start in declaration order, so dir has to come before folders, which builds its data
    // and config paths from it.
    SDesktopFolders folders { dir / "data", dir / "config" };
};

TEST_F(AssociationsTest, TickingTakesTheTypeAndKeepsThePreviousHandler)
{
    EXPECT_TRUE(AssociationsWritable(folders));
    SetDefault(kIco, "viewer.desktop");
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({ kIco, kCur })));
    EXPECT_EQ(Default(kIco), kDesktopFileId);
    EXPECT_EQ(Default(kCur), kDesktopFileId);
    EXPECT_EQ(Default(kPng), "");
    // The backup keeps the type's whole line, trailing semicolon included; a type that had no
    // default gets an empty backup.
    EXPECT_EQ(Backup(kIco), "viewer.desktop;");
    EXPECT_EQ(Backup(kCur), "");
    const SAssociations read = ReadAssociations(folders);
    EXPECT_TRUE(read[kIco] && read[kCur] && !read[kPng]);

    // Confirmed again unchanged, nothing moves: our own entry never becomes a backup.
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({ kIco, kCur })));
    EXPECT_EQ(Backup(kIco), "viewer.desktop;");

    // Unticked, each type gets its previous handler back, or no default of the user's.
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({})));
    EXPECT_EQ(Default(kIco), "viewer.desktop");
    EXPECT_EQ(Default(kCur), "");
    std::ifstream in(folders.MimeAppsList());
    std::stringstream text;
    text << in.rdbuf();
    // After unticking, the list may hold no entry containing this text.
    EXPECT_EQ(text.str().find("image/x-win-bitmap"), std::string::npos) << text.str();
}

TEST_F(AssociationsTest, BackupsFollowOtherProgramsButNeverEmptiness)
{
    SetDefault(kIco, "viewer.desktop");
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({ kIco })));
    // The user gave the type to another program meanwhile: unticked, it stays there, and
    // that program becomes the one kept.
    SetDefault(kIco, "other.desktop");
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({})));
    EXPECT_EQ(Default(kIco), "other.desktop");
    // A default that is no longer the program's entry stays in place on unticking and becomes the
    // backup.
    EXPECT_EQ(Backup(kIco), "other.desktop;");
    // The user's default went away: the known handler stays kept.
    SetDefault(kIco, "");
    // This ticking finds no previous handler, so the older backup must stay rather than be
    // replaced by nothing.
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({ kIco })));
    EXPECT_EQ(Backup(kIco), "other.desktop;");
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({})));
    EXPECT_EQ(Default(kIco), "other.desktop");
}

TEST_F(AssociationsTest, OtherLinesOfTheListStay)
{
    std::filesystem::create_directories(folders.MimeAppsList().parent_path());
    {
        std::ofstream out(folders.MimeAppsList());
        out << "[Added Associations]\nimage/png=viewer.desktop;\n\n[Default Applications]\ntext/plain=editor.desktop;\n";
    }
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({ kPng })));
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({})));
    std::ifstream in(folders.MimeAppsList());
    std::stringstream text;
    text << in.rdbuf();
    // Both other sections come back byte for byte after the type has been taken and given back.
    EXPECT_EQ(text.str(), "[Added Associations]\nimage/png=viewer.desktop;\n\n[Default Applications]\ntext/plain=editor.desktop;\n");
}

TEST_F(AssociationsTest, EveryOtherProgramOfALineStaysInItsOrder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folders.MimeAppsList().parent_path());
    const std::string before = "[Default Applications]\nimage/png=viewer.desktop;gimp.desktop;\n"
                               "image/vnd.microsoft.icon=quindel-nemi.desktop;viewer.desktop;\n";
    std::ofstream(folders.MimeAppsList()) << before;
    const auto inode = [&] {
        struct stat st = {};
        return ::stat(folders.MimeAppsList().c_str(), &st) == 0 ? st.st_ino : 0;
    };

    // Confirmed as it stands, the list is not written at all.
    const ino_t untouched = inode();
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({ kIco })));
    EXPECT_EQ(inode(), untouched);
    EXPECT_EQ(ReadText(), before);

    ASSERT_TRUE(ApplyAssociations(folders, Ticked({ kIco, kPng })));
    // Ticking puts the program's entry at the front of the line and keeps every other program
    // after it, in its order.
    EXPECT_EQ(ReadText(),
        "[Default Applications]\nimage/png=quindel-nemi.desktop;viewer.desktop;gimp.desktop;\n"
        "image/vnd.microsoft.icon=quindel-nemi.desktop;viewer.desktop;\n");
    EXPECT_EQ(Backup(kPng), "viewer.desktop;gimp.desktop;");
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({ kIco })));
    // Unticking drops only that front entry, which brings back the original text.
    EXPECT_EQ(ReadText(), before);
}

// The backup is the type's whole default line: when the line held only the program by the time
// the type is given back (another tool rewrote it), every program it had before comes back,
// in its order.
TEST_F(AssociationsTest, GivingATypeBackRestoresItsWholePreviousLine)
{
    namespace fs = std::filesystem;
    fs::create_directories(folders.MimeAppsList().parent_path());
    std::ofstream(folders.MimeAppsList()) << "[Default Applications]\nimage/png=viewer.desktop;gimp.desktop;\n";
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({ kPng })));
    EXPECT_EQ(Backup(kPng), "viewer.desktop;gimp.desktop;");
    // The list is rewritten from outside so that the line holds only the program's entry.
    std::ofstream(folders.MimeAppsList()) << "[Default Applications]\nimage/png=quindel-nemi.desktop;\n";
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({})));
    // The stored backup decides what comes back, not the line as it stands now.
    EXPECT_EQ(ReadText(), "[Default Applications]\nimage/png=viewer.desktop;gimp.desktop;\n");
    EXPECT_EQ(Default(kPng), "viewer.desktop");
}

TEST_F(AssociationsTest, ALinkedListStaysALink)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir / "dotfiles");
    fs::create_directories(folders.MimeAppsList().parent_path());
    std::ofstream(dir / "dotfiles" / "mimeapps.list")
        << "[Default Applications]\nimage/png=viewer.desktop;\n";
    // The list in the config folder is a link to a file in another folder.
    fs::create_symlink(dir / "dotfiles" / "mimeapps.list", folders.MimeAppsList());
    EXPECT_TRUE(AssociationsWritable(folders));

    ASSERT_TRUE(ApplyAssociations(folders, Ticked({ kPng })));
    // The write goes through the link into its target instead of putting a plain file in the
    // link's place.
    EXPECT_TRUE(fs::is_symlink(folders.MimeAppsList()));
    EXPECT_EQ(ReadText(), "[Default Applications]\nimage/png=quindel-nemi.desktop;viewer.desktop;\n");
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({})));
    EXPECT_TRUE(fs::is_symlink(folders.MimeAppsList()));
    EXPECT_EQ(ReadText(), "[Default Applications]\nimage/png=viewer.desktop;\n");
    // Nothing of the writes is left beside the link or the file.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "dotfiles"))
        ++entries;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folders.MimeAppsList().parent_path()))
        ++entries;
    // One entry in each folder, the target file and the link, so no temporary file is left beside
    // either.
    EXPECT_EQ(entries, 2u);
}

} // namespace
