// Every save and export of the document that can be told to write a file the program holds:
// the document's own file, the open library's file, an executable open as a library.
// Afterwards the program still finds on disk all it holds of that file, or counts what it
// holds as unsaved, so that no image goes without a question. The commands are every
// identifier the program routes (its menus and keys) and every code its Save button hands on.

#include "FakeDocumentHost.h"
#include "WindowlessPort.h"
#include "app/CommandIds.h"
#include "app/commands/MenuRouter.h"
#include "app/commands/WindowCommands.h"
#include "iconfiles/IconBytes.h"
#include "iconfiles/SharedGroupExecutable.h"
#include "iconfiles/ToolRunner.h"
#include "testutil/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

using namespace qn::app;
using namespace qn::test;
namespace fs = std::filesystem;

namespace {

// How a command reaches the document.
enum class EChannel { Routed, SaveButton };

struct SHeldCase
{
    const char* what;
    // Where the held file stands in the test's folder.
    const char* place;
    // Null: the document's own file; else the library's, as the library port holds it.
    bool library;
    bool executable;
};

// The export by size writes <folder>png/16x16/<title>.png: a library there is held too.
const SHeldCase kHeldCases[] = {
    { "the document's own file", "a.ico", false, false },
    { "an .icl library", "tools.icl", true, false },
    { "an executable open as a library", "shell.dll", true, true },
    { "an .icl library where the export writes", "png/16x16/a.png", true, false },
    { "an executable where the export writes", "png/16x16/a.png", true, true },
};

constexpr int kDocumentImages = 3;

// The images icotool lists in an icon file; -1 when it reads none.
int IcotoolImages(const fs::path& path)
{
    std::string listing;
    if (RunTool(std::string(kIcotool) + " -l " + Quote(path), &listing) != 0)
        return -1;
    return static_cast<int>(std::count(listing.begin(), listing.end(), '\n'));
}

struct SRun
{
    bool touched = false; // the command asked for the file, wrote it or told the user about it
    std::string failure; // empty when the program still holds all it believes it holds
};

SRun RunOnHeldFile(int id, EChannel channel, const SHeldCase& held)
{
    TempDir dir;
    DocumentFixture f;
    WindowlessPort port { f.doc };
    const fs::path document = dir / "a.ico";
    WriteBytes(
        document, MakeIconFile({ { 16, 16, 0xFF102030 }, { 24, 24, 0xFF405060 }, { 32, 32, 0xFF708090 } }));
    const fs::path target = dir / held.place;
    fs::create_directories(target.parent_path());
    if (held.library) {
        WriteBytes(target, held.executable ? MakeSharedGroupExecutable({}) : std::vector<uint8_t>(64, 'L'));
        f.host.libraryOpen = true;
        f.host.libraryForeign = held.executable;
        f.host.libraryFile = target.string();
    }
    EXPECT_TRUE(f.doc.LoadFile(document.string(), false));
    EXPECT_FALSE(f.doc.IsModified());
    const std::vector<uint8_t> before = ReadBytes(target);
    f.host.saveChoice = { target.string(), 1 };
    f.host.answers.assign(8, IDYES);
    f.host.messages.clear();

    if (channel == EChannel::Routed) {
        if (!RouteWindowCommand(port, id))
            RouteMenuCommand(port, id);
    } else {
        f.doc.DoSave(id);
    }

    SRun run;
    const bool changed = ReadBytes(target) != before;
    const std::string name = target.filename().string();
    run.touched = f.host.saveRequests > 0 || changed
        || std::any_of(f.host.messages.begin(), f.host.messages.end(),
            [&](const SShownMessage& m) { return m.text.find(name) != std::string::npos; });
    if (!run.touched)
        return run;
    if (!held.library) {
        // Read back as another program reads it: all the document's images, or a question on exit.
        const int listed = IcotoolImages(target);
        if (listed != f.doc.GetImageCount() && !f.doc.IsModified())
            run.failure = "icotool lists " + std::to_string(listed) + " images, the document holds "
                + std::to_string(f.doc.GetImageCount()) + " and counts them as saved";
        else if (f.doc.IsModified()) {
            f.host.answers.assign(1, IDCANCEL);
            f.host.messages.clear();
            if (f.doc.QueryExit() || f.host.messages.empty())
                run.failure = "exit did not ask about the document";
        }
    } else if (held.executable) {
        if (changed)
            run.failure = "the executable was written over";
    } else if (changed && !f.host.libraryModified) {
        run.failure = "the library's file was written over and the library counts as saved";
    }
    return run;
}

TEST(SavesOverHeldFiles, EverySaveLeavesTheHeldFileWholeOrItsContentUnsaved)
{
    ASSERT_TRUE(ToolPresent(kIcotool));
    std::set<std::pair<EChannel, int>> touching;
    std::ostringstream failures;
    size_t runs = 0;
    for (const SNamedId& named : NamedIds())
        for (EChannel channel : { EChannel::Routed, EChannel::SaveButton })
            for (const SHeldCase& held : kHeldCases) {
                ++runs;
                const SRun run = RunOnHeldFile(named.id, channel, held);
                if (run.touched)
                    touching.insert({ channel, named.id });
                if (!run.failure.empty())
                    failures << named.name
                             << (channel == EChannel::Routed ? " routed" : " from the Save button")
                             << " over " << held.what << ": " << run.failure << "\n";
            }
    ASSERT_GT(runs, 500u);
    EXPECT_EQ(failures.str(), "");
    // Every command that writes where the user says: a new one joins this list, and with it
    // the cases above.
    const std::set<std::pair<EChannel, int>> expected {
        { EChannel::Routed, kCmdSaveObject },
        { EChannel::Routed, kCmdSaveCurrentImage },
        { EChannel::Routed, kCmdFileSave },
        { EChannel::Routed, kCmdFileSaveAs },
        { EChannel::Routed, kCmdFileSaveCurrentImage },
        { EChannel::SaveButton, kCmdSaveObject },
        { EChannel::SaveButton, kCmdSaveObjectAs },
        { EChannel::SaveButton, kCmdSaveCurrentImage },
        { EChannel::SaveButton, kCmdExportPng },
        { EChannel::SaveButton, kCmdExportPngGif },
    };
    std::ostringstream found;
    for (const auto& [channel, id] : touching)
        found << (channel == EChannel::Routed ? "routed " : "button ") << id << "\n";
    EXPECT_EQ(touching, expected) << found.str();
}

// The library tells the document when it wrote a file: the document's own file, written
// over by the library, leaves the document unsaved; another file, or one of the same name
// elsewhere, does not.
TEST(SavesOverHeldFiles, TheLibraryWrittenOverTheDocumentsFileLeavesItUnsaved)
{
    TempDir dir;
    WriteBytes(dir / "a.ico", MakeIconFile({ { 16, 16, 0xFF102030 } }));
    fs::create_directories(dir / "other");
    fs::create_symlink(dir / "a.ico", dir / "other" / "link.ico");
    fs::create_hard_link(dir / "a.ico", dir / "other" / "hard.ico");
    struct Case
    {
        fs::path written;
        bool unsaved;
    };
    const Case cases[] = {
        { dir / "a.ico", true },
        { dir / "other" / ".." / "a.ico", true },
        { dir / "other" / "link.ico", true },
        { dir / "other" / "hard.ico", true },
        { dir / "other" / "a.ico", false },
        { dir / "b.ico", false },
    };
    for (const Case& c : cases) {
        DocumentFixture f;
        ASSERT_TRUE(f.doc.LoadFile((dir / "a.ico").string(), false));
        f.doc.FileOverwritten(c.written.string());
        EXPECT_EQ(f.doc.IsModified(), c.unsaved) << c.written;
    }
}

} // namespace
