/*
 * Runs the language-file comparison in a temporary program folder that holds an English reference,
 * a German translation and a French one in a subfolder. It is driven two ways: through
 * CLanguageManager::FindDiffs, with a callback that records each question and answers with a fixed
 * cancel flag, and through RunTranslatorTool, with answers on a stream and output captured in
 * string streams. The tests check which _NEW and _DIFFS files appear and their exact CRLF text,
 * which questions are asked, how a cancel stops one language, and the exit codes and messages for
 * titles that match no file.
 */
#include "platform/ProgramPath.h"
#include "support/LanguageManager.h"
#include "support/TranslatorTools.h"
#include "testutil/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes, so the CRLF line ends written by the tool can be compared exactly.
std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Prompt
{
    std::string caption;
    std::string text;
};

class TranslatorFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program folder is pointed at the temporary folder for the test. TearDown resets it
        // to empty so the next test does not see this folder.
        SetProgramFolder(m_dir.path());
        // The reference has a padded "  1 = Open " line, two entries that refer to other entries,
        // a comment and a blank line. The expected files show the padding trimmed ("1=Open") and
        // the comment and blank line copied.
        add("English.lng",
            "[Info]\nprogram=Quindel\nversion=900\nname=English\n"
            "[Main]\n0=Quindel Nemi\n  1 = Open \nref=[Main]/0\nhint_0=100,[Main]/1\n; a comment\n\n"
            "[Dlg]\n2=Save\n");
        // The German file lacks [Main]/0 and [Dlg]/2 and has an entry, extra, that the reference
        // does not hold.
        add("German.lng",
            "[Info]\nprogram=Quindel\nversion=900\nname=Deutsch\n"
            "[Main]\n1=\" \xC3\x96"
            "ffnen\"\nextra=Nur hier\n[Dlg]\n");
        // The French file sits in a subfolder, and both of its entries, a and b, exist only there.
        add("langs/French.lng",
            "[Info]\nprogram=Quindel\nversion=900\nname=Fran\xC3\xA7"
            "ais\n[Main]\na=1\nb=2\n");
    }
    void TearDown() override { SetProgramFolder({}); }

    void add(const std::string& name, const std::string& text)
    {
        // Parent folders are made first so that names such as "langs/French.lng" can be written.
        fs::create_directories((m_dir / name).parent_path());
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }

    // Runs the comparison, answering every question with cancel.
    std::vector<Prompt> findDiffs(
        const std::string& reference, const std::string& target, bool cancel = false)
    {
        CLanguageManager manager("Quindel", 840);
        std::vector<Prompt> prompts;
        // The callback records the caption and text and returns the cancel flag; true ends that
        // language's check after its first question.
        IoResult r
            = manager.FindDiffs(reference, target, [&](const std::string& caption, const std::string& text) {
                  prompts.push_back({ caption, text });
                  return cancel;
              });
        // A failed run is reported with its reason, but the questions asked so far are still
        // returned.
        EXPECT_TRUE(r.ok()) << r.reason;
        return prompts;
    }

    qn::test::TempDir m_dir;
};

TEST_F(TranslatorFolder, CompletesEveryOtherLanguageFromTheReference)
{
    // "*" means every language file other than the reference, so the reference itself gets no
    // output files.
    const std::vector<Prompt> prompts = findDiffs("English", "*", true);
    EXPECT_FALSE(fs::exists(m_dir / "English_NEW.lng"));
    EXPECT_FALSE(fs::exists(m_dir / "English_DIFFS.lng"));
    // References need no translation; a translation with a blank at its start keeps it between quotes.
    EXPECT_EQ(fileText(m_dir / "German_NEW.lng"),
        "[Info]\r\nprogram=Quindel\r\nversion=900\r\nname=Deutsch\r\n"
        "[Main]\r\n0=Quindel Nemi\r\n1=\" \xC3\x96"
        "ffnen\"\r\nref=[Main]/0\r\nhint_0=100,[Main]/1\r\n; a comment\r\n\r\n"
        "[Dlg]\r\n2=Save\r\n");
    // The DIFFS file lists only the reference entries the German file lacks (0 and 2). The two
    // entries that refer to others need no translation and are left out.
    EXPECT_EQ(fileText(m_dir / "German_DIFFS.lng"), "[Main]\r\n0=Quindel Nemi\r\n\r\n[Dlg]\r\n2=Save\r\n");
    EXPECT_EQ(fileText(m_dir / "langs/French_DIFFS.lng"),
        "[Main]\r\n0=Quindel Nemi\r\n1=Open\r\n\r\n[Dlg]\r\n2=Save\r\n");
    // Entries only the target holds are shown; cancelling ends that language's check.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].caption, "Find Diffs: " + (m_dir / "German").string());
    EXPECT_EQ(
        prompts[0].text, "Not equal: [Main]/extra\nOld value: \"Nur hier\"\nNew value: \"\"\nCancel test?");
    EXPECT_EQ(prompts[1].caption, "Find Diffs: " + (m_dir / "langs/French").string());
    EXPECT_EQ(prompts[1].text, "Not equal: [Main]/a\nOld value: \"1\"\nNew value: \"\"\nCancel test?");
}

TEST_F(TranslatorFolder, NamedTargetsOnlyAndEveryQuestionWhenNotCancelled)
{
    // With cancel off, both French questions, a and b, are asked, and German is not touched.
    const std::vector<Prompt> prompts = findDiffs("English", "French");
    EXPECT_FALSE(fs::exists(m_dir / "German_NEW.lng"));
    EXPECT_TRUE(fs::exists(m_dir / "langs/French_NEW.lng"));
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_NE(prompts[1].text.find("[Main]/b"), std::string::npos);
    // Titles compare case-sensitively; an unknown reference or target does nothing.
    EXPECT_TRUE(findDiffs("english", "*").empty());
    EXPECT_TRUE(findDiffs("English", "german").empty());
    EXPECT_FALSE(fs::exists(m_dir / "German_NEW.lng"));
}

TEST_F(TranslatorFolder, TheToolWorksOnTheFilesBesideIt)
{
    // Two answers: go on with German, stop French at its first question.
    std::istringstream answers("n\nY\n");
    std::ostringstream out, err;
    EXPECT_EQ(RunTranslatorTool({ "find-diffs", "English", "*" }, answers, out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(fs::exists(m_dir / "German_NEW.lng"));
    EXPECT_TRUE(fs::exists(m_dir / "German_DIFFS.lng"));
    EXPECT_TRUE(fs::exists(m_dir / "langs/French_NEW.lng"));
    // The tool prints the caption and the question text on consecutive lines.
    EXPECT_NE(out.str().find("Find Diffs: " + (m_dir / "German").string() + "\nNot equal: [Main]/extra"),
        std::string::npos);
    EXPECT_NE(out.str().find("[Main]/a"), std::string::npos);
    // b is never asked because the "Y" answer stopped French at a.
    EXPECT_EQ(out.str().find("[Main]/b"), std::string::npos);

    std::ostringstream usageErr;
    // A missing target argument gives exit code 2 and the usage text.
    EXPECT_EQ(RunTranslatorTool({ "find-diffs", "English" }, answers, out, usageErr), 2);
    EXPECT_NE(usageErr.str().find("usage:"), std::string::npos);
}

// The files a run writes are language files too; a second run leaves them out of "*".
TEST_F(TranslatorFolder, ASecondRunLeavesOutTheFilesTheFirstWrote)
{
    findDiffs("English", "*");
    ASSERT_TRUE(fs::exists(m_dir / "German_NEW.lng"));
    const std::string written = fileText(m_dir / "German_NEW.lng");
    const std::vector<Prompt> again = findDiffs("English", "*");
    // The second run asks the same three questions as a run without cancel, German's extra and
    // French's a and b, so no _NEW file is taken as a target.
    EXPECT_EQ(again.size(), 3u);
    for (const char* name : { "German_NEW_NEW.lng", "German_NEW_DIFFS.lng", "langs/French_NEW_NEW.lng" })
        EXPECT_FALSE(fs::exists(m_dir / name)) << name;
    // German_NEW is rewritten with exactly the same text.
    EXPECT_EQ(fileText(m_dir / "German_NEW.lng"), written);
}

// A reference or target that names no language file is said, with a failing exit; nothing is written.
TEST_F(TranslatorFolder, TheToolSaysWhatIsMissing)
{
    struct SCase
    {
        std::vector<std::string> args;
        const char* said;
    };
    // Each bad command exits with 1. Naming the reference as the target counts as having nothing
    // to complete.
    for (const SCase& c : { SCase { { "find-diffs", "Englisch", "*" }, "no language file titled Englisch" },
             SCase { { "find-diffs", "English", "german" }, "no language file titled german" },
             SCase {
                 { "find-diffs", "English", "English" }, "no language file titled English to complete" } }) {
        std::istringstream answers;
        std::ostringstream out, err;
        EXPECT_EQ(RunTranslatorTool(c.args, answers, out, err), 1) << c.said;
        EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
    }
    EXPECT_FALSE(fs::exists(m_dir / "German_NEW.lng"));

    // Only the reference: "*" has nothing to complete.
    fs::remove(m_dir / "German.lng");
    fs::remove(m_dir / "langs/French.lng");
    std::istringstream answers;
    std::ostringstream out, err;
    EXPECT_EQ(RunTranslatorTool({ "find-diffs", "English", "*" }, answers, out, err), 1);
    EXPECT_NE(err.str().find("no language file other than English"), std::string::npos) << err.str();
}

TEST(TranslatorTool, SaysSoWhenNoLanguageFileLiesBesideIt)
{
    qn::test::TempDir empty;
    // An empty program folder has no language files at all, which gives a separate message.
    SetProgramFolder(empty.path());
    std::istringstream answers;
    std::ostringstream out, err;
    EXPECT_EQ(RunTranslatorTool({ "find-diffs", "English", "*" }, answers, out, err), 1);
    EXPECT_NE(err.str().find("no language files"), std::string::npos);
    SetProgramFolder({});
}

} // namespace
