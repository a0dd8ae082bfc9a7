#include "app/Associations.h"

#include "platform/AppProfile.h"
#include "support/RegistryHelpers.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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
    SAssociations Ticked(std::initializer_list<size_t> types)
    {
        SAssociations ticked {};
        for (size_t t : types)
            ticked[t] = true;
        return ticked;
    }

    qn::test::TempSettings settings;
    qn::test::TempDir dir;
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
    EXPECT_EQ(Backup(kIco), "viewer.desktop");
    EXPECT_EQ(Backup(kCur), "");
    const SAssociations read = ReadAssociations(folders);
    EXPECT_TRUE(read[kIco] && read[kCur] && !read[kPng]);

    // Confirmed again unchanged, nothing moves: our own entry never becomes a backup.
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({ kIco, kCur })));
    EXPECT_EQ(Backup(kIco), "viewer.desktop");

    // Unticked, each type gets its previous handler back, or no default of the user's.
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({})));
    EXPECT_EQ(Default(kIco), "viewer.desktop");
    EXPECT_EQ(Default(kCur), "");
    std::ifstream in(folders.MimeAppsList());
    std::stringstream text;
    text << in.rdbuf();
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
    EXPECT_EQ(Backup(kIco), "other.desktop");
    // The user's default went away: the known handler stays kept.
    SetDefault(kIco, "");
    ASSERT_TRUE(ApplyAssociations(folders, Ticked({ kIco })));
    EXPECT_EQ(Backup(kIco), "other.desktop");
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
    EXPECT_EQ(text.str(), "[Added Associations]\nimage/png=viewer.desktop;\n\n[Default Applications]\ntext/plain=editor.desktop;\n");
}

} // namespace
