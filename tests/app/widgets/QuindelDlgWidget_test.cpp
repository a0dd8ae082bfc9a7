#include "app/FakeDocumentHost.h"
#include "app/Globals.h"
#include "app/commands/CommandStates.h"
#include "app/QuindelDlg.h"
#include "app/widgets/CursorPropDlg.h"
#include "app/widgets/ExportServer.h"
#include "app/widgets/MainWindowFixture.h"
#include "app/widgets/MainWindowLibrary.h"
#include "app/widgets/MainWindowMenuPort.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "iconfiles/IconBytes.h"
#include "iconfiles/ToolRunner.h"
#include "app/widgets/ToolWindows.h"
#include "platform/AppProfile.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"
#include "testutil/Wait.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/FakeMainWindow.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/MessageDlg.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qn::app;

namespace {

// A picture on the clipboard as another program puts it there: PNG bytes.
void OfferAsAnotherProgram(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    auto* data = new QMimeData;
    data->setData("image/png", png);
    QApplication::clipboard()->setMimeData(data);
}

class MainWindowTest : public MainWindowFixture
{
protected:
    std::unique_ptr<CQuindelDlgWidget> Open(
        std::vector<std::string> args = { "quindel-nemi" }, const std::string& start = "/home/user")
    {
        auto window = std::make_unique<CQuindelDlgWidget>(std::move(args), start);
        window->show();
        return window;
    }

    QString Text(CQuindelDlgWidget& w, int id) { return w.Button(id)->text(); }
};

// The file dialog's answer: path, chosen.
std::function<void(QDialog&)> ChooseFile(const std::string& path)
{
    return [path](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(path));
        dialog.done(QDialog::Accepted);
    };
}

// The sliders report their setting-up to the window once it runs; that is no edit, so an
// untouched new document is not offered for saving.
TEST_F(MainWindowTest, FreshDocumentStaysUnmodifiedOnceTheWindowRuns)
{
    auto w = Open();
    QApplication::processEvents();
    EXPECT_FALSE(w->Document().m_bModified);
}

// The program's message boxes show what kind of message they carry beside the text.
TEST_F(MainWindowTest, MessageBoxIconsAreThere)
{
    auto w = Open();
    for (unsigned id : { kIconWarning, kIconQuestion, kIconInformation })
        EXPECT_FALSE(qn::ui::LoadIconResource(id).isNull()) << id;
}

TEST_F(MainWindowTest, FreshWindowHoldsANewIconDocument)
{
    auto w = Open();
    EXPECT_EQ(g_pMainDlg, w.get());
    EXPECT_EQ(w->windowTitle(), "Quindel Nemi 11.1 by Dravik Software");
    EXPECT_EQ(Text(*w, kIdSizeButton), "32 x 32");
    EXPECT_EQ(Text(*w, kIdDepthButton), "32 bits color");
    EXPECT_EQ(Text(*w, kIdTypeButton), "Icon");
    EXPECT_FALSE(qn::ui::FindControl(w.get(), kIdRateSlider)->isVisible());
    EXPECT_TRUE(qn::ui::FindControl(w.get(), kIdAlphaSlider)->isVisible());
    // One default for the alpha threshold, also when nothing is stored.
    EXPECT_EQ(static_cast<QSlider*>(qn::ui::FindControl(w.get(), kIdAlphaSlider))->value(), 85);
    EXPECT_EQ(w->Document().GetAlphaLevel(), 85);
    EXPECT_EQ(w->Document().GetImageCount(), 1);
    EXPECT_FALSE(w->Document().m_bModified);
    EXPECT_TRUE(w->Document().m_bUntitled);
    EXPECT_EQ(w->Button(kIdOpenButton)->m_nMenuResult, 107u);
    EXPECT_EQ(w->Button(kIdSaveButton)->m_nMenuResult, 32784u);
    EXPECT_EQ(GetProfileInt("", "First launch", 7), 0);

    QStringList items;
    for (QAction* a : w->RecentMenu()->actions())
        items << a->text();
    EXPECT_TRUE(items.contains("-- no icons --"));
    EXPECT_TRUE(items.contains("-- no executables --"));
}

TEST_F(MainWindowTest, StoredPlacementAndSettingsComeBackAndGoBackOnClose)
{
    WriteProfileInt("", "X", 40);
    WriteProfileInt("", "Y", 30);
    WriteProfileInt("", "Width", 600);
    WriteProfileInt("", "Height", 560);
    WriteProfileInt("", "Last tool", 57);
    WriteProfileInt("", "Alpha level", 120);
    WriteProfileInt("", "Matte color", 0x0000FF); // red, stored as a GDI colour
    WriteProfileString("", "Last working folder", "/data/icons/");
    WriteProfileString("Icons history", "History.00", "/data/icons/a.ico");
    {
        auto w = Open();
        EXPECT_EQ(w->WindowRect(), QRect(40, 30, 600, 560));
        EXPECT_EQ(w->Settings().lastTool, 10);
        EXPECT_EQ(w->Document().GetAlphaLevel(), 120);
        EXPECT_EQ(w->Document().GetMatteColor(), 0xFFFF0000u) << "the encoders take a colour word";
        EXPECT_EQ(g_lastWorkingFolder, "/data/icons/");
        bool listed = false;
        for (QAction* a : w->RecentMenu()->actions())
            listed = listed || (a->text() == "/data/icons/a.ico" && qn::ui::CommandId(a) == 256);
        EXPECT_TRUE(listed);
        w->SetWindowRect(QRect(50, 60, 620, 580));
        g_lastWorkingFolder = "/elsewhere/";
        EXPECT_TRUE(Exit(*w));
    }
    EXPECT_EQ(GetProfileInt("", "X", 0), 50);
    EXPECT_EQ(GetProfileInt("", "Height", 0), 580);
    EXPECT_EQ(GetProfileInt("", "Last tool", 0), 10);
    EXPECT_EQ(GetProfileString("", "Last working folder"), "/elsewhere/");
    EXPECT_EQ(GetProfileString("Icons history", "History.00"), "/data/icons/a.ico");
}

// The alpha slider's range is 1 to 255: a stored level outside it is brought to its nearer end,
// and the threshold the encoders use is the one the slider shows.
TEST_F(MainWindowTest, AStoredAlphaLevelIsClampedToTheSlidersRange)
{
    const struct
    {
        int stored;
        int level;
    } cases[] = { { 0, 1 }, { -5, 1 }, { 300, 255 }, { 120, 120 } };
    for (const auto& c : cases) {
        WriteProfileInt("", "Alpha level", c.stored);
        auto w = Open();
        EXPECT_EQ(static_cast<QSlider*>(qn::ui::FindControl(w.get(), kIdAlphaSlider))->value(), c.level)
            << c.stored;
        EXPECT_EQ(w->Document().EncodeOptions().alphaLevel, c.level) << c.stored;
    }
}

// A stored size or the window system cannot make the window smaller than the size at which
// every control is still there whole: the zoom list, the pen size, the readouts, the canvas.
TEST_F(MainWindowTest, TheWindowKeepsTheSizeItsControlsNeed)
{
    WriteProfileInt("", "X", 40);
    WriteProfileInt("", "Y", 30);
    WriteProfileInt("", "Width", 420);
    WriteProfileInt("", "Height", 320);
    auto w = Open();
    auto check = [&](QSize asked) {
        for (QWidget* control : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!control->isVisible() || qn::ui::ControlId(control) == 0)
                continue;
            EXPECT_TRUE(w->rect().contains(control->geometry()))
                << qn::ui::ControlId(control) << " at " << asked.width() << " x " << asked.height();
            EXPECT_GT(control->width(), 0);
            EXPECT_GT(control->height(), 0);
        }
        EXPECT_GT(w->Canvas()->height(), 100);
    };
    check(QSize(420, 320));
    for (const QSize asked : { QSize(420, 320), QSize(300, 200) }) {
        w->resize(asked);
        QCoreApplication::processEvents();
        check(asked);
        // As a window system without a window manager does it.
        w->windowHandle()->resize(asked);
        QCoreApplication::processEvents();
        check(asked);
    }
}

TEST_F(MainWindowTest, CommandLineSwitchesAndTheWorkingFolder)
{
    {
        // The command line is taken once the window and its tool windows show.
        auto w = Open({ "quindel-nemi", "/test" });
        EXPECT_TRUE(qn::test::WaitUntil([] { return g_bTestMode; }));
    }
    InitProgramGlobals();
    {
        // A relative path is taken from where the program started, never from a stored folder.
        WriteProfileString("", "Last working folder", "/stored/");
        // The file does not exist: the document says so in a message box, over the window.
        bool overTheWindow = false;
        ScriptedRunner runner([&](QDialog& box) {
            for (QWidget* top : QApplication::topLevelWidgets())
                overTheWindow = overTheWindow || (qobject_cast<CQuindelDlgWidget*>(top) && top->isVisible());
            box.done(IDOK);
        });
        auto w = Open({ "quindel-nemi", "icons/a.ico" }, "/started/here");
        EXPECT_TRUE(qn::test::WaitUntilEquals([&] { return runner.runs; }, 1));
        EXPECT_TRUE(overTheWindow) << "the notice came before the window";
        EXPECT_FALSE(g_bTestMode);
        EXPECT_EQ(g_lastWorkingFolder, "/started/here/icons/");
        EXPECT_FALSE(w->Document().m_bModified);
    }
}

TEST_F(MainWindowTest, DroppedLocalFilesReplaceOrJoinTheDocument)
{
    auto w = Open();
    auto iconFile = [this](const char* name, int side) {
        QImage picture(side, side, QImage::Format_ARGB32);
        picture.fill(0xFF00AA00);
        const QString path = QString::fromStdString((m_runtime / name).string());
        EXPECT_TRUE(picture.save(path, "ICO"));
        return QUrl::fromLocalFile(path);
    };
    const QUrl small = iconFile("small.ico", 16), large = iconFile("large.ico", 32);

    // A drop as the window gets it, Ctrl held or not.
    auto drop = [&w](const QList<QUrl>& urls, bool ctrl) {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
            ctrl ? Qt::ControlModifier : Qt::NoModifier);
        // Straight to the window: the application hands a drop only to a drag's target.
        static_cast<QObject*>(w.get())->event(&event);
    };
    drop({ QUrl("https://example.com/x.ico") }, false);
    EXPECT_EQ(w->Document().GetImageCount(), 1);
    EXPECT_TRUE(w->Document().m_bUntitled);

    // Web addresses are not files: only the two files of this machine are opened.
    drop({ small, QUrl("https://example.com/x.ico"), large }, false);
    ASSERT_EQ(w->Document().GetImageCount(), 2);
    EXPECT_EQ(w->Document().GetImage(0)->GetWidth(), 16);
    EXPECT_EQ(w->Document().GetImage(1)->GetWidth(), 32);

    drop({ small }, true); // Ctrl held: appended
    EXPECT_EQ(w->Document().GetImageCount(), 3);
}

TEST_F(MainWindowTest, MessagesKeepTheToolWindowsDisabledWhileTheyAreOpen)
{
    auto w = Open();
    w->ToolWindows().Set(EToolWindow::FillOptions, std::make_unique<CToolDlg>(nullptr));
    CToolDlg& tool = *w->ToolWindows().Get(EToolWindow::FillOptions);
    bool enabledDuring = true;
    ScriptedRunner runner([&](QDialog& box) {
        enabledDuring = tool.isEnabled();
        box.done(IDYES);
    });
    EXPECT_EQ(w->ShowMessage("Keep?", kIconQuestion, kButtonsYesNo), IDYES);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(tool.isEnabled());

    // Opened while a modal window already disabled the interface, it leaves it disabled.
    w->setEnabled(false);
    w->EnableInterface(false);
    w->ShowMessage("Again?", kIconQuestion, kButtonsYesNo);
    EXPECT_FALSE(tool.isEnabled());
    EXPECT_EQ(runner.runs, 2);
}

TEST_F(MainWindowTest, ExportRequestIsTheOneTextTheSocketTakes)
{
    // A socket left behind by a copy that ended without closing it is taken over.
    {
        const QByteArray path = QFile::encodeName(CExportServer::SocketPath());
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(stale);
    }
    auto w = Open();
    QImage picture(24, 24, QImage::Format_ARGB32);
    picture.fill(0xFF336699);
    OfferAsAnotherProgram(picture);

    // A client as another program would be one: a plain Unix socket that waits for the
    // editor to end the connection.
    auto send = [](const QByteArray& text) {
        const QByteArray path = QFile::encodeName(CExportServer::SocketPath());
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::send(fd, text.constData(), size_t(text.size()), MSG_NOSIGNAL), text.size());
        bool ended = false;
        for (int i = 0; i < 100 && !ended; ++i) {
            QTest::qWait(10);
            char byte;
            ended = ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
        }
        ::close(fd);
        EXPECT_TRUE(ended) << "the editor keeps the connection open";
    };
    send("Quindel.export\nmore");
    QTest::qWait(50);
    ASSERT_EQ(w->Document().GetImageCount(), 2);
    EXPECT_EQ(w->Document().GetImage(1)->GetWidth(), 24);
    EXPECT_EQ(w->Document().GetImage(1)->GetPixel(3, 3), 0xFF336699u);

    send("Quindel.exporx\n");
    send("paste");
    QTest::qWait(50);
    EXPECT_EQ(w->Document().GetImageCount(), 2);
    EXPECT_EQ(QFileInfo(CExportServer::SocketPath()).permissions() & QFileDevice::ReadOther, 0);
}

// A maximised window comes back to its normal size for the picture another program sent.
TEST_F(MainWindowTest, ExportRequestRestoresAMaximisedWindow)
{
    auto w = Open();
    QImage picture(24, 24, QImage::Format_ARGB32);
    picture.fill(0xFF336699);
    OfferAsAnotherProgram(picture);
    w->showMaximized();
    ASSERT_TRUE(w->isMaximized());
    w->OnExportRequest();
    EXPECT_FALSE(w->isMaximized());
    EXPECT_EQ(w->Document().GetImageCount(), 2);
}

// The clipboard and web-page buttons act as their menu items.
TEST_F(MainWindowTest, ClipboardAndPageButtonsActLikeTheirItems)
{
    auto w = Open();
    for (int id : { kIdCopyButton, kIdPasteButton, kIdPasteAsNewButton, kIdIconCollectionsButton, kIdSupportButton })
        ASSERT_NE(w->Button(id), nullptr) << id;
    w->Document().GetCurrentImage()->Fill(0xFF0000FF);
    QApplication::clipboard()->clear();
    w->OnCommand(kIdCopyButton);
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    w->OnCommand(kIdPasteAsNewButton);
    ASSERT_EQ(w->Document().GetImageCount(), 2);
    EXPECT_EQ(w->Document().GetCurrentIndex(), 1);

    RecordingUrlOpener opener;
    w->OnCommand(kIdIconCollectionsButton);
    w->OnCommand(kIdSupportButton);
    ASSERT_EQ(opener.urls.size(), 2u);
    EXPECT_NE(opener.urls[0].toString().indexOf("stock-icons"), -1);
    EXPECT_NE(opener.urls[1].toString().indexOf("support"), -1);
}

// The search button opens the icon search, in the toolbar colours of the file buttons; the
// buttons that are often disabled show pictures of their own then.
TEST_F(MainWindowTest, SearchButtonOpensTheSearchAndDisabledButtonsShowTheirPictures)
{
    auto w = Open();
    CButtonST* search = w->Button(kIdSearchButton);
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(search->GetFaceColor(), w->Button(kIdOpenButton)->GetFaceColor());
    EXPECT_EQ(search->GetHotFaceColor(), w->Button(kIdOpenButton)->GetHotFaceColor());
    std::string opened;
    {
        ScriptedRunner cancel([&](QDialog& dialog) {
            opened = dialog.metaObject()->className();
            dialog.done(QDialog::Rejected);
        });
        QTest::mouseClick(search, Qt::LeftButton);
    }
    EXPECT_EQ(opened, "CIconDialog");
    EXPECT_EQ(w->Button(kIdOpenButton)->m_nMenuResult, 107u) << "the Open button keeps its mode";

    for (unsigned id : { 334u, 338u, 339u, 345u, 346u })
        EXPECT_FALSE(qn::ui::LoadIconResource(id).isNull()) << id;
    // A disabled Undo is drawn with its own picture, not an embossed copy of the enabled one.
    CButtonST* undo = w->Button(kIdUndoButton);
    ASSERT_FALSE(undo->isEnabled());
    const QImage disabled = undo->grab().toImage();
    undo->SetIcon(134, 0, 16, 16);
    EXPECT_NE(disabled, undo->grab().toImage());
}

// The Effects button keeps its place and size; the size, depth and type buttons share the rest
// of their row, a third each of what the window grows by. The value sliders give their value
// the room the window names.
TEST_F(MainWindowTest, TheReadoutRowGrowsInThirds)
{
    auto w = Open();
    auto place = [&](int id) { return w->Button(id)->geometry(); };
    const QRect effects = place(kIdEffectsButton);
    const QRect size = place(kIdSizeButton), depth = place(kIdDepthButton), type = place(kIdTypeButton);
    EXPECT_LT(effects.right(), size.left());
    EXPECT_LT(size.right(), depth.left());
    EXPECT_LT(depth.right(), type.left());
    w->resize(w->width() + 300, w->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(place(kIdEffectsButton), effects);
    EXPECT_EQ(place(kIdSizeButton).left(), size.left());
    EXPECT_NEAR(place(kIdSizeButton).right() - size.right(), 99, 1);
    EXPECT_NEAR(place(kIdDepthButton).left() - depth.left(), 99, 1);
    EXPECT_NEAR(place(kIdDepthButton).right() - depth.right(), 201, 1);
    EXPECT_NEAR(place(kIdTypeButton).left() - type.left(), 201, 1);
    EXPECT_EQ(place(kIdTypeButton).right() - type.right(), 300);

    auto slider = [&](int id) { return static_cast<CIconSlider*>(qn::ui::FindControl(w.get(), id)); };
    EXPECT_EQ(slider(kIdAlphaSlider)->m_thumbLength, 0);
    EXPECT_EQ(slider(kIdRateSlider)->m_thumbLength, 0);
    EXPECT_EQ(slider(kIdSpeedSlider)->m_thumbLength, 20);
    EXPECT_FALSE(slider(kIdAlphaSlider)->ValueTextShown());
}

// A double click on the caption icon is Exit: it asks about unsaved changes first.
TEST_F(MainWindowTest, CaptionIconDoubleClickExits)
{
    auto w = Open();
    qn::test::EditDocument(w->Document());
    {
        ScriptedRunner runner([](QDialog& box) { box.done(IDCANCEL); });
        QTest::mouseDClick(w->Button(kIdCaptionIcon), Qt::LeftButton);
        EXPECT_EQ(runner.runs, 1);
        EXPECT_TRUE(w->isVisible());
    }
    w->Document().m_bModified = false;
    ScriptedRunner splash([](QDialog& box) { box.done(1); });
    QTest::mouseDClick(w->Button(kIdCaptionIcon), Qt::LeftButton);
    EXPECT_EQ(splash.runs, 1);
    EXPECT_FALSE(w->isVisible());
}

// An icon library named on the command line is not dropped without a word.
TEST_F(MainWindowTest, LibraryOnTheCommandLineIsReported)
{
    std::string shown;
    ScriptedRunner runner([&](QDialog& box) {
        for (QLabel* label : box.findChildren<QLabel*>())
            shown += label->text().toStdString();
        box.done(IDOK);
    });
    // It opens in the library window; one that is not there holds no icons.
    auto w = Open({ "quindel-nemi", "/data/shell.icl" });
    EXPECT_TRUE(qn::test::WaitUntilEquals([&] { return runner.runs; }, 1));
    EXPECT_NE(shown.find("icons not found"), std::string::npos) << shown;
    // The file by its name, and why.
    EXPECT_NE(shown.find("'shell.icl'\nNo such file or directory."), std::string::npos) << shown;
    EXPECT_FALSE(w->Library().IsLibraryOpen());
}

TEST_F(MainWindowTest, AnExecutableOpenAsLibraryHoldsTheShapeControlsAndTheirMenuItems)
{
    qn::test::TempDir dir;
    qn::test::WriteBytes(dir / "a.ico", qn::test::MakeIconFile({ { 16, 16, 0xFF0000FF } }));
    const auto exe = qn::test::BuildPeWithResources(dir.path(), "1 ICON \"a.ico\"\n", "x86_64", "t");
    if (exe.empty())
        GTEST_SKIP() << "MinGW binutils missing";
    auto w = Open();
    CMainWindowMenuPort menu(*w);
    for (bool foreign : { false, true }) {
        if (foreign) {
            ASSERT_TRUE(w->Library().OpenLibrary(exe.string()));
        }
        QApplication::processEvents();
        for (int id : { kIdAddButton, kIdDeleteButton, kIdSizeButton, kIdDepthButton, kIdTypeButton })
            EXPECT_EQ(w->Button(id)->isEnabled(), !foreign) << id;
        const SMenuState state = menu.MenuState();
        for (int id : { kCmdCreate16x16x24, kCmdDuplicateImage, kCmdDeleteImages, kCmdMoveUp, kCmdImageSize16,
                 kCmdImageDepth32, kCmdCursor })
            EXPECT_EQ(CommandState(state, id).enabled, !foreign) << id;
    }
    // Saved as an .icl library, it is edited as a whole: the controls come back.
    ScriptedRunner saveDialog(ChooseFile((dir / "t.icl").string()));
    ASSERT_TRUE(w->Library().Session().SaveIcl(true));
    QApplication::processEvents();
    EXPECT_FALSE(w->Library().IsLibraryForeign());
    for (int id : { kIdAddButton, kIdDeleteButton, kIdSizeButton, kIdDepthButton, kIdTypeButton })
        EXPECT_TRUE(w->Button(id)->isEnabled()) << id;
}

// The library window holds its file: an .icl library can write it again whole, an executable
// cannot, and a library made new holds no file yet. What is written over the library's file
// leaves the library changed; what the library writes over the document's file leaves the
// document unsaved.
TEST_F(MainWindowTest, TheLibraryAndTheDocumentHearWhenTheOtherWritesTheirFile)
{
    qn::test::TempDir dir;
    qn::test::WriteBytes(dir / "a.ico", qn::test::MakeIconFile({ { 16, 16, 0xFF0000FF } }));
    auto w = Open();
    CMainWindowLibrary& library = w->Library();
    ASSERT_TRUE(w->Document().LoadFile((dir / "a.ico").string(), false));
    library.Session().NewLibrary();
    EXPECT_EQ(library.LibraryHolds(kNewLibraryPath), EHeldFile::None);
    const std::string icl = (dir / "t.icl").string();
    {
        ScriptedRunner saveDialog(ChooseFile(icl));
        ASSERT_TRUE(library.Session().SaveIcl(false));
    }
    EXPECT_EQ(library.LibraryHolds(icl), EHeldFile::Rewritable);
    EXPECT_EQ(library.LibraryHolds((dir / "." / "t.icl").string()), EHeldFile::Rewritable);
    EXPECT_EQ(library.LibraryHolds((dir / "a.ico").string()), EHeldFile::None);
    EXPECT_FALSE(library.IsLibraryModified());
    library.LibraryFileOverwritten();
    EXPECT_TRUE(library.IsLibraryModified());

    w->Document().SetModified(false);
    library.FileWritten(icl);
    EXPECT_FALSE(w->Document().IsModified()) << "the library's own file is not the document's";
    w->Document().m_filePath.SetPath(icl);
    library.FileWritten(icl);
    EXPECT_TRUE(w->Document().IsModified());

    const auto exe = qn::test::BuildPeWithResources(dir.path(), "1 ICON \"a.ico\"\n", "x86_64", "t");
    if (exe.empty())
        GTEST_SKIP() << "MinGW binutils missing";
    w->Document().SetModified(false);
    {
        // No to saving the changed library first.
        ScriptedRunner no([](QDialog& box) { box.done(IDNO); });
        ASSERT_TRUE(library.OpenLibrary(exe.string()));
    }
    QApplication::processEvents();
    ASSERT_TRUE(library.IsLibraryOpen());
    EXPECT_EQ(library.LibraryHolds(exe.string()), EHeldFile::ReadOnly);
}

// While a library is written, a notice without buttons says so; it goes when the file is there.
TEST_F(MainWindowTest, SavingALibraryShowsANoticeWhileTheFileIsWritten)
{
    auto w = Open();
    qn::test::TempDir dir;
    const std::string path = (dir / "kept.icl").string();
    struct Watcher : QObject
    {
        std::vector<std::string> shown;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (auto* box = qobject_cast<CMessageDlg*>(object); box && event->type() == QEvent::Show)
                shown.push_back(box->TextStatic()->text().toStdString()
                    + (box->Button(0)->isHidden() ? "" : " [buttons]"));
            return false;
        }
    } watcher;
    CLibrarySession& session = w->Library().Session();
    session.NewLibrary();
    ScriptedRunner saveDialog(ChooseFile(path));
    qApp->installEventFilter(&watcher);
    ASSERT_TRUE(session.SaveIcl(false));
    qApp->removeEventFilter(&watcher);
    EXPECT_EQ(watcher.shown, std::vector<std::string> { "Saving ICL... Please wait..." });
    EXPECT_EQ(w->Library().SavingNotice(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(MainWindowTest, CursorPropertiesShowTheCallersLinesAndReturnEditsOnApplyOnly)
{
    auto w = Open();
    std::string title = "Walk", author = "";
    {
        ScriptedRunner runner([](QDialog& d) {
            auto& dlg = static_cast<CCursorPropDlg&>(d);
            EXPECT_EQ(dlg.FramesStatic()->text(), "Frames: 2");
            EXPECT_EQ(dlg.DurationStatic()->text(), "Target duration: 0.33");
            EXPECT_EQ(dlg.TitleEdit()->toPlainText(), "Walk");
            dlg.TitleEdit()->setPlainText("Run");
            dlg.ArtistEdit()->setPlainText("Me");
            dlg.OnCommand(qn::ui::kIdOk);
        });
        EXPECT_TRUE(w->RunCursorPropertiesDialog(title, author, "Target duration: 0.33", "Frames: 2"));
    }
    EXPECT_EQ(title, "Run");
    EXPECT_EQ(author, "Me");
    {
        ScriptedRunner runner([](QDialog& d) {
            auto& dlg = static_cast<CCursorPropDlg&>(d);
            dlg.TitleEdit()->setPlainText("Lost");
            dlg.OnCommand(qn::ui::kIdCancel);
        });
        EXPECT_FALSE(w->RunCursorPropertiesDialog(title, author, "", ""));
    }
    EXPECT_EQ(title, "Run");
}

TEST_F(MainWindowTest, CursorTextsInACodePageShowAsWindows1252AndGoBackAsTheyCame)
{
    auto w = Open();
    // Windows-1251 and Shift JIS, as Windows programs write them: not UTF-8.
    const std::string cyrillic = "\xcf\xf0\xe8\xe2\xe5\xf2", japanese = "\x8eR\x93" "c";
    std::string title = cyrillic, author = japanese;
    {
        ScriptedRunner runner([](QDialog& d) {
            auto& dlg = static_cast<CCursorPropDlg&>(d);
            EXPECT_EQ(dlg.TitleEdit()->toPlainText(), QString::fromUtf8("\u00cf\u00f0\u00e8\u00e2\u00e5\u00f2"));
            EXPECT_EQ(dlg.ArtistEdit()->toPlainText(), QString::fromUtf8("\u017dR\u201cc"));
            dlg.OnCommand(qn::ui::kIdOk);
        });
        EXPECT_TRUE(w->RunCursorPropertiesDialog(title, author, "", ""));
    }
    EXPECT_EQ(title, cyrillic);
    EXPECT_EQ(author, japanese);
    {
        ScriptedRunner runner([](QDialog& d) {
            auto& dlg = static_cast<CCursorPropDlg&>(d);
            dlg.TitleEdit()->setPlainText(dlg.TitleEdit()->toPlainText() + "!");
            dlg.OnCommand(qn::ui::kIdOk);
        });
        EXPECT_TRUE(w->RunCursorPropertiesDialog(title, author, "", ""));
    }
    // What the user changed is what the user saw, now in UTF-8; the other text stays as it came.
    EXPECT_EQ(title, "\u00cf\u00f0\u00e8\u00e2\u00e5\u00f2!");
    EXPECT_EQ(author, japanese);
}

} // namespace
