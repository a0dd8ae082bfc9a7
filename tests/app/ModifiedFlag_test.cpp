// The modified flag follows what a save would write: after every command the program routes
// (its menus, its keys, the codes of its drop-down buttons and the commands of its type
// button), the document counts as modified exactly when a save of it would write other bytes
// than its file holds (for a new document: than a new document's save).

#include "FakeDocumentHost.h"
#include "TwoFrameAni.h"
#include "WindowlessPort.h"
#include "app/CommandIds.h"
#include "app/commands/MenuRouter.h"
#include "app/commands/WindowCommands.h"
#include "canvas/FakeCanvasHost.h"
#include "canvas/ImagePaintArea.h"
#include "iconfiles/IconBytes.h"
#include "iconfiles/ToolRunner.h"
#include "testutil/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using namespace qn::app;
using namespace qn::test;
namespace fs = std::filesystem;

namespace {

// The canvas tells the document of its edits as the main window passes them on.
class DocumentCanvasHost : public FakeCanvasHost
{
public:
    explicit DocumentCanvasHost(CQuindelDlg& document)
        : m_document(document)
    {
    }
    void SetModified() override { m_document.SetModified(true); }

private:
    CQuindelDlg& m_document;
};

// How a command reaches the document: routed as a menu item or key, or as the code a
// drop-down button hands on.
struct SChannel
{
    const char* name;
    void (*run)(CQuindelDlg& doc, WindowlessPort& port, int id);
};

const SChannel kChannels[] = {
    { "routed",
        [](CQuindelDlg&, WindowlessPort& port, int id) {
            if (!RouteWindowCommand(port, id))
                RouteMenuCommand(port, id);
        } },
    { "Save button", [](CQuindelDlg& doc, WindowlessPort&, int id) { doc.DoSave(id); } },
    { "add button", [](CQuindelDlg& doc, WindowlessPort&, int id) { doc.AddImageByCommand(id); } },
    { "size button", [](CQuindelDlg& doc, WindowlessPort&, int id) { doc.ResizeImage(id); } },
    { "depth button", [](CQuindelDlg& doc, WindowlessPort&, int id) { doc.SetColorDepth(id); } },
    { "type button", [](CQuindelDlg& doc, WindowlessPort&, int id) { doc.SetDocumentType(id); } },
};

// A document of each type, written by the program itself so that its file holds exactly
// what a save of it writes.
enum class EStart { Icon, Cursor, AniCursor };

std::vector<uint8_t> Encoded(const CQuindelDlg& doc)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(doc.EncodeDocument(bytes, doc.m_nDocumentType));
    return bytes;
}

void MakeFile(const fs::path& path, EStart start)
{
    if (start == EStart::AniCursor) {
        ASSERT_TRUE(WriteTwoFrameAni(path));
    } else {
        WriteBytes(path,
            MakeIconFile({ { 16, 16, 0xFF102030 }, { 24, 24, 0x80405060 }, { 32, 32, 0xFF708090 } },
                start == EStart::Cursor ? 2 : 1, 3, 4));
    }
    // As the program writes it, each image with a pattern that a mirror or a turn changes.
    TempSettings settings;
    FakeDocumentHost host;
    CQuindelDlg doc { host.Ports() };
    ASSERT_TRUE(doc.LoadFile(path.string(), false));
    for (int i = 0; i < doc.GetImageCount(); ++i) {
        CPaintDib& image = *doc.GetImage(i);
        for (int x = 0; x < image.GetWidth() / 2; ++x)
            image.SetPixel(x, x / 2, 0xFFE0C0A0u - uint32_t(x));
    }
    ASSERT_TRUE(doc.WriteDocument(false, doc.m_nDocumentType != kDocumentIcon));
}

struct SOutcome
{
    bool changed = false;
    std::string failure;
};

const char* FileName(EStart start)
{
    return start == EStart::AniCursor ? "a.ani" : start == EStart::Cursor ? "a.cur" : "a.ico";
}

// Made once: the table runs thousands of commands.
const std::vector<uint8_t>& FileBytes(EStart start)
{
    static const auto files = [] {
        TempDir dir;
        std::vector<std::vector<uint8_t>> bytes;
        for (EStart kind : { EStart::Icon, EStart::Cursor, EStart::AniCursor }) {
            MakeFile(dir / FileName(kind), kind);
            bytes.push_back(ReadBytes(dir / FileName(kind)));
        }
        return bytes;
    }();
    return files[static_cast<size_t>(start)];
}

SOutcome RunCommand(EStart start, const SChannel& channel, int id)
{
    TempDir dir;
    const fs::path file = dir / FileName(start);
    const fs::path other = dir / "other.ico";
    WriteBytes(file, FileBytes(start));
    WriteBytes(other, FileBytes(EStart::Icon));
    SOutcome outcome;
    DocumentFixture f;
    if (!f.doc.LoadFile(file.string(), false)) {
        outcome.failure = "the fixture does not open";
        return outcome;
    }
    DocumentCanvasHost canvasHost { f.doc };
    CImagePaintArea canvas(&canvasHost);
    canvas.SetViewSize(40, 40);
    f.doc.SetCanvas(&canvas);
    f.doc.PutCurrentImageOnCanvas();
    WindowlessPort port { f.doc };
    if (f.doc.IsModified() || Encoded(f.doc) != ReadBytes(file)) {
        outcome.failure = "the file does not hold what a save of it writes";
        return outcome;
    }
    const std::vector<uint8_t> before = Encoded(f.doc);
    f.host.answers.assign(8, IDYES);
    f.host.customSize = { 20, 20 };
    f.host.openChoice = { other.string() };
    // Save as keeps the kind of file the document is.
    f.host.saveChoice = start == EStart::Cursor ? SSaveChoice { (dir / "saved.cur").string(), 2 }
                                                : SSaveChoice { (dir / "saved.ico").string(), 1 };

    channel.run(f.doc, port, id);

    const std::vector<uint8_t> after = Encoded(f.doc);
    outcome.changed = after != before;
    std::vector<uint8_t> reference;
    if (f.doc.m_bUntitled) {
        DocumentFixture fresh;
        fresh.doc.NewDocument(f.doc.m_nDocumentType);
        reference = Encoded(fresh.doc);
    } else {
        reference = ReadBytes(f.doc.m_filePath.GetPath());
    }
    const bool unsaved = after != reference;
    if (unsaved != f.doc.IsModified())
        outcome.failure
            = std::string(unsaved ? "a save would write a change, and the document counts as saved"
                                  : "nothing to save, and the document counts as modified");
    return outcome;
}

TEST(ModifiedFlag, EveryCommandMarksTheDocumentExactlyWhenItChangesWhatASaveWrites)
{
    std::ostringstream failures;
    size_t runs = 0, changing = 0;
    for (EStart start : { EStart::Icon, EStart::Cursor, EStart::AniCursor })
        for (const SNamedId& named : NamedIds())
            for (const SChannel& channel : kChannels) {
                ++runs;
                const SOutcome outcome = RunCommand(start, channel, named.id);
                changing += outcome.changed;
                if (!outcome.failure.empty())
                    failures << named.name << " (" << channel.name << ", document type " << int(start)
                             << "): " << outcome.failure << "\n";
            }
    ASSERT_GT(runs, 1000u);
    // The table reaches commands that change the document: adding, deleting, resizing,
    // reducing, turning, the type and the animated cursor's title among them.
    EXPECT_GT(changing, 100u);
    EXPECT_EQ(failures.str(), "");
}

} // namespace
