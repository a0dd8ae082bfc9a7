// Every way the document or the library is left, closed or replaced, in every state the work
// can be in, under the real main window: the program asks exactly when a save would write other
// bytes (a file opened in place of the library's icon counts for the library), asks once, and
// then goes on; Cancel keeps everything as it was.

#include "app/CommandIds.h"
#include "app/QuindelDlg.h"
#include "app/widgets/MainWindowFixture.h"
#include "app/widgets/MainWindowLibrary.h"
#include "app/widgets/MenuActions.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "iconfiles/IconBytes.h"
#include "iconfiles/ToolRunner.h"
#include "ui/BitmapView.h"
#include "ui/MessageDlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <sstream>

using namespace qn::app;
using namespace qn::test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSaveIcon = "Icon have been modified. Save file?";
constexpr const char* kSaveLibrary = "Library have been modified. Save library?";
constexpr const char* kUpdateLibrary = "Icon have been modified. Update library?";

enum class EState {
    Untouched,
    Changed,
    ChangedUndone,
    SelectionOnly,
    ChangedSaved,
    LibraryUntouched,
    LibraryIconChanged,
    LibraryIconChangedUndone,
    LibraryChanged,
    LibraryIconFileOpened,
};

bool HasLibrary(EState s)
{
    return s >= EState::LibraryUntouched;
}

const char* Name(EState s)
{
    static const char* names[] = { "untouched", "changed", "changed and undone", "a selection only",
        "changed and saved", "library untouched", "library's icon changed", "library's icon changed and undone",
        "library changed", "a file opened in place of the library's icon" };
    return names[static_cast<int>(s)];
}

void Command(CQuindelDlgWidget& w, int id)
{
    QAction* action = OpenedAction(w.MainMenu(), id);
    ASSERT_NE(action, nullptr) << id;
    action->trigger();
    QApplication::processEvents();
}

// The dialogs of one try: questions recorded and answered `answer`, file dialogs given the
// file named for their kind, the splash window closed.
struct SAnswers
{
    int answer = IDCANCEL;
    fs::path save, openDocument, openLibrary;
    std::vector<std::string> asked;
};

class Answering : public ScriptedRunner
{
public:
    explicit Answering(SAnswers& a)
        : ScriptedRunner([&a](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                const bool save = files->acceptMode() == QFileDialog::AcceptSave;
                const bool library = files->nameFilters().join(" ").contains("library");
                files->selectFile(
                    QString::fromStdString((save ? a.save : library ? a.openLibrary : a.openDocument).string()));
                dialog.done(QDialog::Accepted);
            } else if (auto* box = qobject_cast<CMessageDlg*>(&dialog)) {
                a.asked.push_back(box->TextStatic()->text().toStdString());
                dialog.done(a.answer);
            } else {
                dialog.done(1); // the splash window on the way out
            }
        })
    {
    }
};

// One way out of the work: what it does, and whether the program went on with it.
struct SWay
{
    const char* name;
    std::function<bool(CQuindelDlgWidget&, const fs::path& dir)> run;
    bool ends = false; // the program ends when it goes on
    bool libraryOnly = false;
};

bool Replaced(CQuindelDlgWidget& w, const fs::path& dir)
{
    return w.Document().m_filePath.GetPath() == (dir / "c.ico").string();
}

const SWay kWays[] = {
    { "exit", [](CQuindelDlgWidget& w, const fs::path&) { return w.OnExit(); }, true },
    { "the session ending", [](CQuindelDlgWidget& w, const fs::path&) { return w.OnEndSession(); }, true },
    { "New icon",
        [](CQuindelDlgWidget& w, const fs::path&) {
            Command(w, kCmdNewIcon);
            return w.Document().GetImageCount() == 1 && !w.Library().IsLibraryOpen();
        } },
    { "Open object",
        [](CQuindelDlgWidget& w, const fs::path& dir) {
            w.Document().ShowOpenDialog(kOpenModeDialog);
            return Replaced(w, dir);
        } },
    { "a recent icon",
        [](CQuindelDlgWidget& w, const fs::path& dir) {
            w.Document().m_iconsHistory.Add((dir / "c.ico").string());
            w.Document().ShowOpenDialog(kOpenModeRecentIcons);
            return Replaced(w, dir);
        } },
    { "a drop",
        [](CQuindelDlgWidget& w, const fs::path& dir) {
            w.Document().OnDropFiles({ (dir / "c.ico").string() }, false);
            return Replaced(w, dir);
        } },
    { "New library",
        [](CQuindelDlgWidget& w, const fs::path&) {
            w.Library().RunCommand(kCmdNewLibrary);
            return w.Library().Session().Library().Path() == kNewLibraryPath;
        } },
    { "Open library",
        [](CQuindelDlgWidget& w, const fs::path& dir) {
            w.Library().RunCommand(kCmdOpenLibrary);
            return w.Library().Session().Library().Path() == (dir / "other.icl").string();
        } },
    { "closing the library",
        [](CQuindelDlgWidget& w, const fs::path&) { return w.Library().CloseLibrary(); }, false, true },
    { "a double click in the library window",
        [](CQuindelDlgWidget& w, const fs::path&) {
            w.Library().Session().OnIconDoubleClicked(0);
            // A library icon in the editor has no file of its own.
            return w.Document().m_filePath.GetPath().empty();
        },
        false, true },
};

// The question due: a save would write other bytes. A file opened in place of the library's
// icon is on disk already; only the library would take it. An open that replaces the library's
// edited icon asks whether the edit goes into the library first.
std::string Due(EState s, const SWay& way)
{
    const std::string name = way.name;
    const bool replacesDocument = name == "Open object" || name == "a recent icon" || name == "a drop";
    if (name == "a double click in the library window")
        return s == EState::LibraryIconChanged || s == EState::LibraryIconFileOpened ? kUpdateLibrary : "";
    switch (s) {
    case EState::Changed:
        // A new library takes the document in as its icon: nothing of it goes.
        return name == "New library" ? "" : kSaveIcon;
    case EState::LibraryIconChanged:
        return replacesDocument ? kUpdateLibrary : kSaveLibrary;
    case EState::LibraryChanged:
    case EState::LibraryIconFileOpened:
        return replacesDocument ? "" : kSaveLibrary;
    default:
        return "";
    }
}

class CloseQuestions : public MainWindowFixture
{
protected:
    // The state, from fresh files: a.ico open (two images), c.ico to open (one), lib.icl and
    // other.icl libraries made of a.ico, the library open when the state has one.
    void Setup(CQuindelDlgWidget& w, const fs::path& dir, EState s)
    {
        CQuindelDlg& doc = w.Document();
        SAnswers a;
        a.answer = IDNO;
        a.save = dir / "lib.icl";
        Answering answers(a);
        w.Library().CloseLibrary();
        WriteBytes(dir / "a.ico", MakeIconFile({ { 16, 16, 0xFF102030 }, { 32, 32, 0xFF405060 } }));
        WriteBytes(dir / "c.ico", MakeIconFile({ { 24, 24, 0xFF708090 } }));
        ASSERT_TRUE(doc.LoadFile((dir / "a.ico").string(), false));
        CLibrarySession& session = w.Library().Session();
        session.NewLibrary();
        ASSERT_TRUE(session.SaveIcl(true));
        fs::copy_file(dir / "lib.icl", dir / "other.icl", fs::copy_options::overwrite_existing);
        if (!HasLibrary(s)) {
            ASSERT_TRUE(w.Library().CloseLibrary());
            ASSERT_TRUE(doc.LoadFile((dir / "a.ico").string(), false));
        }
        w.RefreshFromState();
        switch (s) {
        case EState::Changed:
        case EState::LibraryIconChanged:
            Command(w, kCmdClearAll);
            break;
        case EState::ChangedUndone:
        case EState::LibraryIconChangedUndone:
            Command(w, kCmdClearAll);
            Command(w, kCmdUndo);
            break;
        case EState::SelectionOnly:
            Command(w, kCmdSelectAll);
            break;
        case EState::ChangedSaved:
            Command(w, kCmdClearAll);
            ASSERT_TRUE(doc.WriteDocument(false, false));
            break;
        case EState::LibraryChanged:
            session.AddIcon();
            break;
        case EState::LibraryIconFileOpened:
            ASSERT_TRUE(doc.LoadFile((dir / "c.ico").string(), false));
            // Replaced by c.ico itself: the open ways then open it again, and are told apart by
            // whether the library is asked.
            break;
        default:
            break;
        }
        EXPECT_TRUE(a.asked.empty()) << a.asked.front();
    }

    // One try: the answers given, the questions asked, whether the program went on.
    bool Try(CQuindelDlgWidget& w, const fs::path& dir, const SWay& way, int answer, std::vector<std::string>& asked)
    {
        SAnswers a;
        a.answer = answer;
        a.save = dir / "saved.icl";
        a.openDocument = dir / "c.ico";
        a.openLibrary = dir / "other.icl";
        bool wentOn = false;
        {
            Answering answers(a);
            wentOn = way.run(w, dir);
            QApplication::processEvents();
        }
        asked = a.asked;
        return wentOn;
    }
};

std::string Joined(const std::vector<std::string>& asked)
{
    std::string all;
    for (const std::string& text : asked)
        all += "[" + text.substr(0, text.find('\n')) + "]";
    return all.empty() ? "nothing" : all;
}

TEST_F(CloseQuestions, EveryWayOutAsksExactlyWhenThereIsSomethingToSaveAndThenGoesOn)
{
    std::ostringstream failures;
    int cells = 0, asking = 0;
    for (int si = 0; si <= static_cast<int>(EState::LibraryIconFileOpened); ++si) {
        const EState state = static_cast<EState>(si);
        std::unique_ptr<CQuindelDlgWidget> shared;
        for (const SWay& way : kWays) {
            if (way.libraryOnly && !HasLibrary(state))
                continue;
            TempDir dir;
            // A way that ends the program ends its window: it has one of its own.
            std::unique_ptr<CQuindelDlgWidget> own = way.ends ? OpenWindow() : nullptr;
            if (!way.ends && !shared)
                shared = OpenWindow();
            CQuindelDlgWidget& w = way.ends ? *own : *shared;
            const std::string cell = std::string(Name(state)) + ", " + way.name + ": ";
            Setup(w, dir.path(), state);
            if (HasFailure())
                return;
            const std::string due = Due(state, way);
            const std::string path = w.Document().m_filePath.GetPath();
            std::vector<std::string> asked;
            ++cells;
            if (!due.empty()) {
                ++asking;
                if (Try(w, dir.path(), way, IDCANCEL, asked))
                    failures << cell << "went on after Cancel\n";
                if (asked.size() != 1 || asked[0].rfind(due, 0) != 0)
                    failures << cell << "Cancel: asked " << Joined(asked) << ", due [" << due << "]\n";
                if (w.Document().m_filePath.GetPath() != path || w.Library().IsLibraryOpen() != HasLibrary(state))
                    failures << cell << "Cancel did not keep the work as it was\n";
            }
            const bool wentOn = Try(w, dir.path(), way, IDNO, asked);
            if (!wentOn)
                failures << cell << "did not go on (asked " << Joined(asked) << ")\n";
            if (due.empty() ? !asked.empty() : asked.size() != 1 || asked[0].rfind(due, 0) != 0)
                failures << cell << "asked " << Joined(asked) << ", due [" << due << "]\n";
            if (!way.ends && w.Library().IsLibraryOpen()) {
                // The next state starts from its own files.
                SAnswers a;
                a.answer = IDNO;
                Answering no(a);
                w.Library().CloseLibrary();
            }
        }
        if (shared) {
            ScriptedRunner no([](QDialog& dialog) { dialog.done(qobject_cast<CMessageDlg*>(&dialog) ? IDNO : 1); });
            shared->OnExit();
        }
    }
    EXPECT_GT(cells, 85);
    EXPECT_GT(asking, 25);
    EXPECT_EQ(failures.str(), "");
}

} // namespace
