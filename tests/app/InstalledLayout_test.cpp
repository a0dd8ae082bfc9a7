// What `cmake --install` of this build puts under a prefix of the installer's choosing, and
// that the program finds its shipped files there from its own place, as it finds them beside
// itself in the build folder.

#include "platform/AtomicFile.h"
#include "platform/ProgramPath.h"
#include "support/LanguageManager.h"
#include "testutil/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ExecLine(const std::string& entry)
{
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Exec=", 0) == 0)
            return line;
    return {};
}

// Where the program lies and what it should find there.
struct SLayout
{
    const char* what;
    fs::path programFolder;
    fs::path dataFolder;
};

void ExpectProgramFindsItsFiles(const SLayout& layout)
{
    SCOPED_TRACE(layout.what);
    SetProgramFolder(layout.programFolder);
    EXPECT_EQ(ProgramDataFolder(), layout.dataFolder);
    CLanguageManager languages(CLanguageManager::kProgramWord, CLanguageManager::kMinFileVersion);
    ASSERT_EQ(languages.GetLanguageCount(), 1);
    EXPECT_EQ(fs::path(languages.GetLanguagePath(0)), layout.dataFolder / "langs" / "English.lng");
    EXPECT_TRUE(fs::is_regular_file(ProgramDataFolder() / "help" / "index.html"));
    SetProgramFolder({});
}

TEST(InstalledLayout, TheEntryNamesTheProgramWhereInstalledAndTheProgramFindsItsFilesThere)
{
    qn::test::TempDir prefix;
    const std::string command = std::string("\"") + QN_CMAKE_COMMAND + "\" --install \"" + QN_BUILD_DIR
        + "\" --prefix \"" + prefix.path().string() + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const fs::path program = prefix / "bin" / "quindel-nemi";
    EXPECT_TRUE(fs::is_regular_file(program));
    std::string entry;
    ASSERT_TRUE(ReadWholeFile(prefix / "share" / "applications" / "quindel-nemi.desktop", entry, 1 << 20));
    EXPECT_EQ(ExecLine(entry), "Exec=\"" + program.string() + "\" %f");
    // Nothing of the program's own data lies beside it once installed.
    EXPECT_FALSE(fs::exists(prefix / "bin" / "langs"));
    EXPECT_FALSE(fs::exists(prefix / "bin" / "help"));

    const SLayout layouts[] = {
        { "installed", prefix / "bin", prefix / "share" / "quindel-nemi" },
        { "build folder", fs::path(QN_BUILD_DIR) / "app", fs::path(QN_BUILD_DIR) / "app" },
    };
    for (const SLayout& layout : layouts)
        ExpectProgramFindsItsFiles(layout);
}

} // namespace
