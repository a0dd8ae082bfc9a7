// Finding other editors' plug-in folders from their settings, and copying the plug-in there.

#include "app/PluginInstaller.h"
#include "testutil/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Settings of outside editors, by root, view and key; every key asked for is noted.
struct SFakeRegistry
{
    // Keyed by root, view and key only; the value name that the reader is given is ignored, so
    // every value name under a key returns the same folder text.
    std::map<std::tuple<ERegistryRoot, ERegistryView, std::string>, std::string> values;
    // Each key the reader is asked for, in call order, whether it was found or not; tests count
    // entries here to prove a key was never read.
    std::vector<std::string> asked;

    // The view defaults to 32-bit, and setting the same root, view and key again replaces the
    // folder.
    void Set(ERegistryRoot root, const std::string& key, const std::string& folder,
        ERegistryView view = ERegistryView::Bits32)
    {
        values[{ root, view, key }] = folder;
    }
    // The reader captures this, so the fake must outlive it, and Set calls made after Reader() are
    // still seen by later lookups.
    RegistryValueReader Reader()
    {
        return [this](ERegistryRoot root, const std::string& key, const std::string&,
                   ERegistryView view) -> std::optional<std::string> {
            asked.push_back(key);
            const auto found = values.find({ root, view, key });
            if (found == values.end())
                return std::nullopt;
            return found->second;
        };
    }
};

// Accepts every path, so the rows depend on the fake registry alone.
bool AnyFolder(const fs::path&)
{
    return true;
}

// Row labels in row order, so a test can check both which rows exist and how they are ordered.
std::vector<std::string> Labels(const SPluginFolders& found)
{
    std::vector<std::string> labels;
    for (const SPluginFolder& row : found.rows)
        labels.push_back(row.label);
    return labels;
}

constexpr auto kUser = ERegistryRoot::CurrentUser;
constexpr auto kMachine = ERegistryRoot::LocalMachine;

// Each key of the editors' table is set alone; each must give exactly one row with its label, the
// folder with a trailing separator added, and the 64-bit flag false.
TEST(PluginFolders, EachKeyOfTheTableIsListedUnderItsLabel)
{
    struct SCase
    {
        ERegistryRoot root;
        const char* key;
        const char* label;
    };
    const SCase cases[] = {
        { kUser, "Software\\Computerinsel\\PhotoLine\\Settings", "PhotoLine" },
        { kUser, "Software\\Jasc\\Paint Shop Pro 9\\FileLocations\\PlugIns\\0", "Jasc Paint Shop Pro 9" },
        { kUser, "SOFTWARE\\Serif\\PhotoPlus\\11.0\\Directories", "PhotoPlus X1" },
        { kUser, "SOFTWARE\\Serif\\PhotoPlus\\19.0\\Directories", "PhotoPlus X9" },
        { kUser, "SOFTWARE\\Corel\\PaintShop Pro\\X4\\FileLocations\\PlugIns\\0", "Paint Shop Pro X4" },
        { kMachine, "Software\\Adobe\\Photoshop\\11.0\\", "Photoshop CS4" },
        { kMachine, "Software\\Adobe\\Photoshop\\80.0\\", "Photoshop CS 2014" },
        { kMachine, "Software\\Adobe\\Photoshop\\200.0\\", "Photoshop CS 2026" },
        { kMachine, "Software\\Adobe\\Photoshop\\60.0\\", "Photoshop CS6" },
        { kMachine, "Software\\Adobe\\Photoshop\\70.0\\", "Photoshop CC" },
    };
    for (const SCase& c : cases) {
        // A fresh registry for each case keeps rows from earlier cases out of the result.
        SFakeRegistry registry;
        registry.Set(c.root, c.key, "/plug-ins");
        const SPluginFolders found = FindPluginFolders(registry.Reader(), false, AnyFolder);
        // "/plug-ins" comes back as "/plug-ins/": a separator is appended when the text lacks one.
        EXPECT_EQ(found.rows, (std::vector<SPluginFolder> { { c.label, "/plug-ins/", false } })) << c.key;
        EXPECT_EQ(found.lastFolder, "/plug-ins/") << c.key;
    }
}

// PhotoLine's folder already ends in a separator and stays "/photoline/", while "/corel" gains
// one; the row found later comes first in the list.
TEST(PluginFolders, TheLastFoundIsListedFirstAndTheBoxTakesWhatTheLastOpenKeyNamed)
{
    SFakeRegistry registry;
    registry.Set(kUser, "Software\\Computerinsel\\PhotoLine\\Settings", "/photoline/");
    registry.Set(kUser, "SOFTWARE\\Corel\\PaintShop Pro\\X9\\FileLocations\\PlugIns\\0", "/corel");
    SPluginFolders found = FindPluginFolders(registry.Reader(), false, AnyFolder);
    EXPECT_EQ(Labels(found), (std::vector<std::string> { "Paint Shop Pro X9", "PhotoLine" }));
    EXPECT_EQ(found.lastFolder, "/corel/");

    // A later key that opens without a folder empties the box, the rows stay.
    registry.Set(kMachine, "Software\\Adobe\\Photoshop\\60.0\\", "");
    found = FindPluginFolders(registry.Reader(), false, AnyFolder);
    EXPECT_EQ(found.rows.size(), 2u);
    EXPECT_EQ(found.lastFolder, "");
}

// The App Paths entry gives "/opt/photoshop/Plug-Ins/" as the default row, built from its folder
// and the Plug-Ins subfolder.
TEST(PluginFolders, TheAppPathsEntryCountsOnlyWhenNoPhotoshopKeyGaveAFolder)
{
    const std::string appPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Photoshop.exe";
    SFakeRegistry registry;
    registry.Set(kMachine, appPaths, "/opt/photoshop");
    SPluginFolders found = FindPluginFolders(registry.Reader(), false, AnyFolder);
    EXPECT_EQ(found.rows,
        (std::vector<SPluginFolder> { { "Default Adobe Photoshop", "/opt/photoshop/Plug-Ins/", false } }));

    registry.Set(kMachine, "Software\\Adobe\\Photoshop\\70.0\\", "/cc");
    // Cleared so that the count below covers only the second search.
    registry.asked.clear();
    found = FindPluginFolders(registry.Reader(), false, AnyFolder);
    EXPECT_EQ(Labels(found), (std::vector<std::string> { "Photoshop CC" }));
    // With a Photoshop key giving a folder, the App Paths key is not even read.
    EXPECT_EQ(std::count(registry.asked.begin(), registry.asked.end(), appPaths), 0);
}

// Both keys exist only in the 64-bit view. A 32-bit system finds nothing, and a 64-bit system
// lists PhotoPlus with a "(64-bit)" label and the flag true, but skips Jasc.
TEST(PluginFolders, TheSixtyFourBitViewIsReadOnlyOnA64BitSystemAndNeverForJasc)
{
    const std::string jasc = "Software\\Jasc\\Paint Shop Pro 8\\FileLocations\\PlugIns\\0";
    const std::string plus = "SOFTWARE\\Serif\\PhotoPlus\\12.0\\Directories";
    SFakeRegistry registry;
    registry.Set(kUser, jasc, "/jasc64", ERegistryView::Bits64);
    registry.Set(kUser, plus, "/plus64", ERegistryView::Bits64);
    EXPECT_TRUE(FindPluginFolders(registry.Reader(), false, AnyFolder).rows.empty());
    EXPECT_EQ(FindPluginFolders(registry.Reader(), true, AnyFolder).rows,
        (std::vector<SPluginFolder> { { "PhotoPlus X2 (64-bit)", "/plus64/", true } }));
}

// One existing folder, one missing subfolder and one relative path are set; only the existing,
// fully qualified folder is listed, and lastFolder is expected empty even though a folder was
// listed.
TEST(PluginFolders, OnlyExistingFoldersGivenByTheirFullPathAreListed)
{
    const qn::test::TempDir there;
    SFakeRegistry registry;
    registry.Set(kUser, "Software\\Computerinsel\\PhotoLine\\Settings", there.path().string());
    registry.Set(
        kUser, "Software\\Jasc\\Paint Shop Pro 8\\FileLocations\\PlugIns\\0", (there / "gone").string());
    registry.Set(kUser, "Software\\Jasc\\Paint Shop Pro 9\\FileLocations\\PlugIns\\0", "relative/plug-ins");
    // A real directory check replaces AnyFolder here, so the missing subfolder is dropped by the
    // check.
    const auto isFolder = [](const fs::path& folder) { return fs::is_directory(folder); };
    const SPluginFolders found = FindPluginFolders(registry.Reader(), false, isFolder);
    EXPECT_EQ(Labels(found), (std::vector<std::string> { "PhotoLine" }));
    EXPECT_EQ(found.lastFolder, "");
}

// Reads the whole file as bytes; a file that cannot be opened reads as empty text.
std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates or truncates the file; write errors are not reported.
void WriteFile(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// Each test gets a temporary tree: program/ holds both plug-in files with distinct contents, and
// target/ starts empty.
class PluginCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(m_program / "program");
        fs::create_directory(m_program / "target");
        WriteFile(m_program / "program" / "QuindelTarq.8bf", "32-bit plug-in");
        WriteFile(m_program / "program" / "QuindelTarq64bit.8bf", "64-bit plug-in");
    }
    fs::path Program() const { return m_program / "program"; }
    // Ends in "/" to match the folder form the search produces, so file names are appended
    // straight onto it.
    std::string Target() const { return (m_program / "target").string() + "/"; }

    qn::test::TempDir m_program;
};

TEST_F(PluginCopy, CopiesThePluginOfTheChosenWidth)
{
    for (bool bits64 : { false, true }) {
        // Replacing is off, but the two widths have different names, so the second copy does not
        // meet the first.
        EXPECT_EQ(InstallPlugin(Program(), bits64, Target(), false), EPluginCopy::Copied);
        const std::string name = bits64 ? "QuindelTarq64bit.8bf" : "QuindelTarq.8bf";
        EXPECT_EQ(ReadFile(Target() + name), bits64 ? "64-bit plug-in" : "32-bit plug-in");
    }
}

// Empty folder text gives NoFolder. A missing folder, a relative folder and a regular file given
// as a folder each give Failed with a reason.
TEST_F(PluginCopy, RefusesWhatIsNoFolderOrNoPlugin)
{
    IoResult failure;
    EXPECT_EQ(InstallPlugin(Program(), false, "", false, &failure), EPluginCopy::NoFolder);
    for (const std::string& folder : { (m_program / "missing/").string(), std::string("target/"),
             (m_program / "program" / "QuindelTarq.8bf").string() + "/" }) {
        // Reset so that a reason left by the previous case cannot satisfy the check.
        failure = {};
        EXPECT_EQ(InstallPlugin(Program(), false, folder, false, &failure), EPluginCopy::Failed) << folder;
        EXPECT_FALSE(failure.reason.empty()) << folder;
    }
    // Without the 64-bit source the copy fails and leaves no file under the target name.
    fs::remove(Program() / "QuindelTarq64bit.8bf");
    EXPECT_EQ(InstallPlugin(Program(), true, Target(), false), EPluginCopy::Failed);
    EXPECT_FALSE(fs::exists(Target() + "QuindelTarq64bit.8bf"));
}

// Without permission to replace, an existing plug-in gives Exists and keeps its contents; with
// permission it is overwritten by the 32-bit build.
TEST_F(PluginCopy, ReplacesAPluginThereOnlyWhenAllowed)
{
    const std::string there = Target() + "QuindelTarq.8bf";
    WriteFile(there, "older");
    EXPECT_EQ(InstallPlugin(Program(), false, Target(), false), EPluginCopy::Exists);
    EXPECT_EQ(ReadFile(there), "older");
    EXPECT_EQ(InstallPlugin(Program(), false, Target(), true), EPluginCopy::Copied);
    EXPECT_EQ(ReadFile(there), "32-bit plug-in");
}

// A symbolic link sits at the 32-bit name and a directory at the 64-bit name. Even with replacing
// allowed, both copies fail, the linked file stays unchanged and the link stays a link.
TEST_F(PluginCopy, NeverWritesThroughALinkOrOverAFolder)
{
    const fs::path outside = m_program / "outside";
    WriteFile(outside, "someone else's file");
    fs::create_symlink(outside, Target() + "QuindelTarq.8bf");
    fs::create_directory(Target() + "QuindelTarq64bit.8bf");
    for (bool bits64 : { false, true })
        EXPECT_EQ(InstallPlugin(Program(), bits64, Target(), true), EPluginCopy::Failed) << bits64;
    EXPECT_EQ(ReadFile(outside), "someone else's file");
    EXPECT_TRUE(fs::is_symlink(Target() + "QuindelTarq.8bf"));
}

// The start folder is the text before the last separator: "/a/b" gives "/a", "/a" keeps the root
// "/", and text with no separator gives empty text.
TEST(PluginFolders, TheFolderTreeOpensOnTheFolderBeforeTheLastSeparator)
{
    const std::pair<const char*, const char*> cases[] = {
        { "/plug-ins/", "/plug-ins" },
        { "/a/b", "/a" },
        { "/a", "/" },
        { "plug-ins", "" },
        { "", "" },
    };
    for (const auto& [text, start] : cases)
        EXPECT_EQ(FolderTreeStart(text), start) << text;
}

} // namespace
