#include "app/widgets/QuindelDlgWidget.h"

#include "app/CommandIds.h"
#include "app/CommandLine.h"
#include "app/Globals.h"
#include "app/QuindelDlg.h"
#include "app/Startup.h"
#include "app/commands/MenuTable.h"
#include "app/widgets/CursorPropDlg.h"
#include "app/widgets/ExportServer.h"
#include "app/widgets/FileChooser.h"
#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/MainMenuBar.h"
#include "app/widgets/MainWindowLibrary.h"
#include "app/widgets/MainWindowMenuPort.h"
#include "app/widgets/ProgramIcons.h"
#include "app/widgets/ToolWindows.h"
#include "app/widgets/WindowGroupPlaces.h"
#include "canvas/widgets/ColorToolbar.h"
#include "canvas/widgets/DroppedFiles.h"
#include "canvas/widgets/ImportFromImageDlgWidget.h"
#include "iconfiles/widgets/IconDialog.h"
#include "image/ColorValue.h"
#include "platform/AppProfile.h"
#include "platform/SettingsStore.h"
#include "platform/WindowPlacement.h"
#include "support/LanguageManager.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ButtonStyle.h"
#include "ui/ColorButton.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/DialogUnits.h"
#include "ui/DoubleClickFilter.h"
#include "ui/EditControls.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/MessageDlg.h"
#include "ui/Ports.h"
#include "ui/PreviewBitmap.h"
#include "ui/ScreenFit.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"
#include "ui/WindowSnap.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>
#include <algorithm>

using namespace qn::app;
using qn::ui::FindControl;
using qn::ui::SetControlId;

namespace {

constexpr int kIconSide = 16;
constexpr int kRateMax = 60;
constexpr int kSpeedRange = 30;
constexpr int kSpeedValueWidth = 20;

struct SMenuItem
{
    int id; // 0: a separator
    const char* text;
};

QMenu* BuildMenu(QWidget* owner, std::initializer_list<SMenuItem> items)
{
    auto* menu = new QMenu(owner);
    for (const SMenuItem& item : items) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        qn::ui::SetCommandId(action, item.id);
    }
    return menu;
}

} // namespace

CQuindelDlgWidget::CQuindelDlgWidget(std::vector<std::string> args, std::string startFolder, QWidget* parent)
    : CToolDlg(parent, Qt::Window)
    , m_args(std::move(args))
    , m_startFolder(std::move(startFolder))
    , m_library(std::make_unique<CMainWindowLibrary>(*this))
    , m_chooser(std::make_unique<CQtFileChooser>(this))
    , m_droppedFiles(std::make_unique<CDroppedFiles>())
    , m_toolWindows(std::make_unique<CToolWindows>())
{
    m_document = std::make_unique<CQuindelDlg>(
        SDocumentPorts { this, this, this, m_library.get(), m_chooser.get() });
    m_bResizable = true;
    m_bSnap = false;
    m_nSnapPosition = 0;
    setAcceptDrops(true);
    RegisterProgramIcons();
    LoadInterfaceSettings();
    m_colours.controls = ReadProfileColour("", "Controls color", m_colours.controls);
    m_colours.onControls = ReadProfileColour("", "On controls color", m_colours.onControls);
    m_colours.bottom = ReadProfileColour("", "Bottom color", m_colours.bottom);
    m_colours.top = ReadProfileColour("", "Top color", m_colours.top);
    m_colours.middle = ReadProfileColour("", "Middle color", m_colours.middle);
    m_colours.onToolbar = ReadProfileColour("", "On toolbar color", m_colours.onToolbar);
    g_pMainDlg = this;
    resize(Layout().PixelSize(this));
    CreateControls();
    SetUpControls();
    m_exportServer = std::make_unique<CExportServer>([this] { OnExportRequest(); });
    // The desktop session ending asks what exit asks; without leave to ask, nothing is decided
    // here, and nothing is closed unasked.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (manager.allowsInteraction() && !OnEndSession())
            manager.cancel();
    });
}

void CQuindelDlgWidget::paintEvent(QPaintEvent* event)
{
    CToolDlg::paintEvent(event);
    // What the window does not need to appear comes once it has shown its first picture: the
    // icon at every size the window system takes, and the tool windows, each a window of its
    // own to make.
    if (!m_firstPictureShown) {
        m_firstPictureShown = true;
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                m_toolWindows->FollowMainWindow(true);
            setWindowIcon(ProgramIcon());
            for (const std::function<void()>& work : std::exchange(m_afterFirstPicture, {}))
                work();
        });
    }
}

void CQuindelDlgWidget::AfterFirstPicture(std::function<void()> work)
{
    if (m_firstPictureShown)
        QTimer::singleShot(0, this, std::move(work));
    else
        m_afterFirstPicture.push_back(std::move(work));
}

CQuindelDlgWidget::~CQuindelDlgWidget()
{
    // The check's thread ends before the window's parts go.
    m_updateWorker.reset();
    OnDestroy();
    SettingsStore::Instance().SetWaitListener({});
    if (g_pMainDlg == this)
        g_pMainDlg = nullptr;
}

qn::app::CFileChooser& CQuindelDlgWidget::FileChooser() const
{
    return *m_chooser;
}

CButtonST* CQuindelDlgWidget::Button(int id) const
{
    return qobject_cast<CButtonST*>(FindControl(this, id));
}

QWidget* CQuindelDlgWidget::MainWindow() const
{
    return const_cast<CQuindelDlgWidget*>(this);
}

std::array<QWidget*, kToolWindowSlots> CQuindelDlgWidget::ToolWindowSlots() const
{
    return m_toolWindows->Slots();
}

QIcon CQuindelDlgWidget::CheckIcon() const
{
    return qn::ui::LoadIconResource(kIconMenuCheck);
}

QIcon CQuindelDlgWidget::RadioIcon() const
{
    return qn::ui::LoadIconResource(kIconMenuRadio);
}

void CQuindelDlgWidget::SetUpControls()
{
    m_menuPort->SetStrip(&Strip()->Model());
    // A double click on the program's icon is Exit, with its questions.
    new qn::ui::CDoubleClickFilter(Button(kIdCaptionIcon), [this] { OnExit(); });
    ConnectStrip();
    ConnectCanvas();
    auto* preview = static_cast<CPreviewBitmap*>(FindControl(this, kIdAniPreview));
    preview->m_noImageIcon = qn::ui::LoadIconResource(kIconAniPreview);
    preview->m_noImageIconSize = QSize(kIconSide, kIconSide);
    connect(m_rateEdit, &CEditEx::Changed, this, [this] { OnCommand(kIdRateEdit); });

    CButtonST* open = Button(kIdOpenButton);
    CButtonST* save = Button(kIdSaveButton);
    CButtonST* size = Button(kIdSizeButton);
    m_saveMenu = BuildMenu(this,
        { { kCmdSaveObject, "Save ...\tF2" }, { kCmdSaveObjectAs, "Save as ..." },
            { kCmdSaveCurrentImage, "Save only current image ...\tCtrl+F2" } });
    save->SetMenu(m_saveMenu, kCmdSaveObject, true);
    save->SetMenuLanguage(&g_languageManager, "Main_save");
    save->m_nMenuResult = kCmdSaveObject;
    m_sizeMenu = BuildMenu(this,
        { { kCmdSize16, "16 x 16\tShift+F1" }, { kCmdSize24, "24 x 24" }, { kCmdSize32, "32 x 32\tShift+F2" },
            { kCmdSizeCustom, "Custom ..." } });
    size->SetMenu(m_sizeMenu, 0, false);
    size->SetMenuLanguage(&g_languageManager, "Main_size");
    m_depthMenu = BuildMenu(this,
        { { kCmdDepth32, "True-color with alpha channel" }, { kCmdDepth24, "True-color" },
            { kCmdDepth8, "256 colors" }, { kCmdDepth4Dithered, "16 system colors (dithered) ..." },
            { kCmdDepth1, "Monochrome" } });
    Button(kIdDepthButton)->SetMenu(m_depthMenu, 0, false);
    Button(kIdDepthButton)->SetMenuLanguage(&g_languageManager, "Main_colors");
    m_typeMenu = BuildMenu(this,
        { { kCmdTypeIcon, "Icon" }, { kCmdTypeCursor, "Cursor" }, { kCmdTypeAniCursor, "Ani cursor" },
            { 0, "" }, { kCmdAniProperties, "Ani cursor properties ..." } });
    Button(kIdTypeButton)->SetMenu(m_typeMenu, 0, false);
    Button(kIdTypeButton)->SetMenuLanguage(&g_languageManager, "Main_type");
    m_effectsMenu = new QMenu(this);
    qn::app::BuildMenu(m_effectsMenu, EffectsMenuRows());
    Button(kIdEffectsButton)->SetMenu(m_effectsMenu, 0, false);
    Button(kIdEffectsButton)->SetMenuLanguage(&g_languageManager, "Main_menu");
    m_addMenu = BuildMenu(this,
        { { kCmdDuplicateImage, "Duplicate image\tAlt+D" },
            { kCmdAdd32x32x32, "32 x 32 (true-color with alpha)" },
            { kCmdAdd16x16x32, "16 x 16 (true-color with alpha)" },
            { kCmdAdd32x32x8, "32 x 32 (256 colors)" }, { kCmdAdd16x16x8, "16 x 16 (256 colors)" },
            { kCmdAdd32x32x4, "32 x 32 (16 colors)" }, { kCmdAdd16x16x4, "16 x 16 (16 colors)" },
            { kCmdAdd32x32x24, "32 x 32 (true-color)" }, { kCmdAdd16x16x24, "16 x 16 (true-color)" } });
    Button(kIdAddButton)->SetMenu(m_addMenu, 0, false);
    Button(kIdAddButton)->SetMenuLanguage(&g_languageManager, "Main_menu");
    m_recentMenu = new QMenu(this);
    open->SetMenu(m_recentMenu, kOpenModeDialog, true);
    open->SetMenuLanguage(&g_languageManager, "Main_open");
    open->m_nMenuResult = kOpenModeDialog;
}

bool CQuindelDlgWidget::OnInitDialog()
{
    // A write of the settings that gave up waiting for another program is told once the window
    // can show it, on the UI thread whichever thread wrote.
    QPointer<CQuindelDlgWidget> self(this);
    SettingsStore::Instance().SetWaitListener([self](const std::string& reason) {
        QMetaObject::invokeMethod(
            qApp,
            [self, reason] {
                if (self)
                    self->ReportSettingsWait(reason);
            },
            Qt::QueuedConnection);
    });
    m_settings = SMainWindowSettings::Read();
    // The working folder is only remembered: the process's own folder never changes, so
    // relative paths on the command line mean what they meant where the program started.
    g_lastWorkingFolder = m_settings.lastWorkingFolder;
    CToolDlg::OnInitDialog();
    AnchorControls();
    if (m_settings.x != kNoPlacement) {
        // The size is kept in the default font's pixels, as the tool windows' sizes and offsets
        // are: the window and those beside it grow alike with today's font. It is at least the
        // least that holds every text, then the whole fits the screen.
        const qn::ui::CDialogUnits units = qn::ui::CDialogUnits::Of(this);
        SIZE least {};
        bool limited = false;
        GetMinTrackSize(least, limited);
        HoldMinimumSize();
        QRect place(m_settings.x, m_settings.y, std::max(units.ScaleX(m_settings.width), int(least.cx)),
            std::max(units.ScaleY(m_settings.height), int(least.cy)));
        // The windows beside it (the column left of it, the colour toolbar right of it, the
        // panels below it) stand on the screen with it where the screen holds them all: a place
        // kept at a smaller font or on a larger screen moves only as far as they need, and where
        // that is not enough, the windows give up room as FitWindowGroup says.
        const SGroupPlace fitted = FitKeptWindowGroup(
            *this, place, QSize(least.cx, least.cy), QSize(m_settings.width, m_settings.height));
        place.setRect(fitted.left, fitted.top, fitted.width, fitted.height);
        if (fitted.columnGivesWay) {
            m_toolWindows->GiveWay(EToolWindow::LibraryToolbar);
            m_toolWindows->GiveWay(EToolWindow::EffectsToolbar);
        }
        PlaceOnScreen(place);
    }
    LoadHistories();
    BuildOpenMenu();
    m_rateSlider->SetRangeAndPos(0, kRateMax, 0);
    m_speedSlider->SetRangeAndPos(-kSpeedRange, kSpeedRange, 0);
    // The document keeps the stored threshold within the slider's range; the slider shows it.
    Document().SetAlphaLevel(m_settings.alphaLevel);
    m_alphaSlider->SetRangeAndPos(kMinAlphaLevel, kMaxAlphaLevel, Document().GetAlphaLevel());
    Strip()->Model().m_selectionColor = m_settings.previewColor;
    Strip()->UpdateLayout();
    StartTimers();
    // What the window does not show as it appears is made once it is up, before its first
    // picture and first of what waits for it, so the command line and the clipboard find it:
    // the items of the main menu's pull-downs, and the tool windows, which are windows of their
    // own, hidden until the main window has shown its first picture.
    QTimer::singleShot(0, this, [this] {
        MakeMainMenuItems();
        CreateToolWindows();
    });
    // The paste buttons take the clipboard's state as soon as the window is up: asking the
    // clipboard loads every picture reader, which the window does not need to appear.
    QTimer::singleShot(0, this, [this] {
        OnClipboardTimer();
        RefreshFromState();
    });
    Document().SetMatteColor(m_settings.matteColor);
    if (auto* matte = qobject_cast<CColorButton*>(FindControl(this, kIdMatteButton)))
        matte->SetColor(m_settings.matteColor, true);
    Document().NewDocument(kDocumentIcon);
    ApplyCanvasSettings();
    CreateToolOptionsPanel();
    RefreshInterface();
    SetCaption(g_appName + " " + g_appVersion + " by Dravik Software");
    TakeFirstLaunch();
    Document().SetModified(false);
    RefreshFromState();
    // The file named on the command line opens once the window and its tool windows show, so
    // that what its reading has to say, or the import window a picture opens, stands over them,
    // not over an empty desktop nor under the tool windows.
    AfterFirstPicture([this] {
        RunCommandLine();
        Document().SetModified(false);
        ReportUnreadableSettings();
        RefreshFromState();
        if (CQuindelDlg::CheckUpdateAtStartup(-1))
            StartUpdateCheck(kCheckAtStartup);
    });
    return true;
}

// A settings file that could not be read is set aside or left alone by the store; the user
// hears of it once the window shows, so nothing they set is lost without a word.
void CQuindelDlgWidget::ReportUnreadableSettings()
{
    SettingsLoadResult loaded = SettingsStore::Instance().LoadResult();
    if (loaded.ok())
        return;
    std::string text = g_languageManager.GetText(kMessageSection, "settings_unreadable",
        "The settings could not be read, so the program starts with its defaults.");
    if (!loaded.failure.reason.empty())
        text += "\r" + loaded.failure.reason;
    if (!loaded.setAsidePath.empty())
        text += "\r" + loaded.setAsidePath.string();
    ShowMessage(text, kIconWarning, kButtonsOk);
}

void CQuindelDlgWidget::ReportSettingsWait(const std::string& reason)
{
    ShowMessage(
        g_languageManager.GetText(kMessageSection, "settings_busy", "The settings could not be saved yet.")
            + "\r" + reason,
        kIconWarning, kButtonsOk);
}

void CQuindelDlgWidget::RunCommandLine()
{
    SCommandLine line = ParseCommandLine(m_args, m_startFolder);
    switch (line.kind) {
    case SCommandLine::Kind::None:
    case SCommandLine::Kind::Clipboard:
        return;
    case SCommandLine::Kind::Test:
        g_bTestMode = true;
        return;
    case SCommandLine::Kind::Open:
        break;
    }
    if (line.isLibrary) {
        Document().OpenLibraryFile(line.path);
        if (m_library->IsLibraryOpen() && line.libraryIndex != 0)
            m_library->Session().OpenIcon(static_cast<int>(line.libraryIndex));
        return;
    }
    EnableInterface(false);
    Document().LoadFile(line.path, false);
    g_lastWorkingFolder = FolderOfFile(line.path);
    EnableInterface(true);
}

void CQuindelDlgWidget::OnDestroy()
{
    if (m_destroyed || !IsInitialised())
        return;
    m_destroyed = true;
    m_toolWindows->DestroyAll();
    m_exportServer.reset();
    SaveHistories();
    QRect r = WindowRect();
    const qn::ui::CDialogUnits units = qn::ui::CDialogUnits::Of(this);
    m_settings.x = r.x();
    m_settings.y = r.y();
    m_settings.width = units.UnscaleX(r.width());
    m_settings.height = units.UnscaleY(r.height());
    m_settings.language = g_languageManager.GetLanguageName(-1);
    m_settings.lastWorkingFolder = g_lastWorkingFolder;
    m_settings.alphaLevel = Document().GetAlphaLevel();
    m_settings.matteColor = SwapRedBlue(Document().GetMatteColor()) & 0xFFFFFFu;
    TakeCanvasSettings();
    m_settings.previewColor = Strip()->Model().m_selectionColor;
    m_settings.Write();
}

int CQuindelDlgWidget::ShowMessage(const std::string& text, unsigned iconId, int buttonSet)
{
    bool disabled = false;
    // A modal dialog of the program (an effect's) holds the interface disabled until it
    // closes; Qt's modality leaves the main window enabled, so that is asked as well.
    if (isVisible() && isEnabled() && !QApplication::activeModalWidget()) {
        EnableInterface(false);
        disabled = true;
    }
    int result = RunMessageDlg(text, iconId, buttonSet, isVisible() ? this : nullptr);
    if (disabled)
        EnableInterface(true);
    return result;
}

void CQuindelDlgWidget::EnableInterface(bool enable)
{
    m_toolWindows->EnableAll(enable);
    if (QWidget* menu = FindControl(this, kIdMenuPlaceholder))
        menu->setEnabled(enable);
}

void CQuindelDlgWidget::SetCaption(const std::string& text)
{
    setWindowTitle(qn::ui::ToQt(text));
    if (QWidget* caption = FindControl(this, qn::ui::kIdCaption))
        static_cast<QLabel*>(caption)->setText(qn::ui::ToQt(text));
    RedrawCaption();
}

void CQuindelDlgWidget::ImageSelected(int index)
{
    if (index < 0 || index >= Document().GetImageCount())
        return;
    m_stripPlace->update();
    ShowCurrentImageOnCanvas();
    Strip()->ScrollToImage(index);
    RefreshFromState();
}

void CQuindelDlgWidget::SlotsChanged(bool toStart)
{
    // A new or loaded document: the further selection named images of the one before, and
    // the capture must not go on writing the screen into the new images.
    if (toStart && m_bCapturing)
        SwitchScreenCapture();
    if (toStart) {
        Strip()->Model().ClearSelection();
        Strip()->SetScrollPos(0);
    }
    Strip()->UpdateLayout();
    ShowCurrentImageOnCanvas();
    // The current image may have changed its size or depth in place.
    RefreshFromState();
}

void CQuindelDlgWidget::RatesChanged()
{
    // The strip shows each image's rate.
    m_stripPlace->update();
    RefreshFromState();
}

void CQuindelDlgWidget::DocumentTypeApplied(int type)
{
    LayOutStripColumn(type == kDocumentAniCursor);
    RefreshFromState();
}

int CQuindelDlgWidget::RunImportDialog(
    const CDib* picture, const std::string& path, qn::app::SImportedImage& out)
{
    CImportFromImageDlgWidget::SSource source;
    source.picture = picture;
    source.path = path;
    source.libraryForeign = out.libraryForeign;
    CImportFromImageDlgWidget dialog(source, g_lastWorkingFolder, this);
    EnableInterface(false);
    const int result = qn::ui::GetModalRunner().RunModal(dialog);
    EnableInterface(true);
    if (result != qn::ui::kIdOk)
        return IDCANCEL;
    dialog.Result().CopyTo(out.image);
    out.action = dialog.GetOpenAction();
    return IDOK;
}

bool CQuindelDlgWidget::RunIconDialog(
    const std::string& path, const std::string& folder, bool tryOpen, const TakeIconChoice& take)
{
    CIconDialog dialog(this, &m_document->m_foldersHistory, tryOpen);
    dialog.m_strChosenPath = path;
    dialog.m_strWorkingFolder = folder;
    EnableInterface(false);
    const int result = qn::ui::GetModalRunner().RunModal(dialog);
    EnableInterface(true);
    if (result == qn::ui::kIdOk) {
        qn::app::SIconSearchChoice choice;
        for (CIconInfo* item : dialog.GetChosenIcons())
            choice.items.push_back(item);
        choice.action = dialog.GetOpenAction();
        choice.workingFolder = dialog.m_strWorkingFolder;
        take(choice);
    }
    return true;
}

bool CQuindelDlgWidget::RunCursorPropertiesDialog(
    std::string& title, std::string& author, const std::string& durationLine, const std::string& framesLine)
{
    CCursorPropDlg dialog(this);
    dialog.m_strTitle = title;
    dialog.m_strArtist = author;
    dialog.m_strDuration = durationLine;
    dialog.m_strFrames = framesLine;
    EnableInterface(false);
    int result = qn::ui::GetModalRunner().RunModal(dialog);
    EnableInterface(true);
    if (result != qn::ui::kIdOk)
        return false;
    title = dialog.m_strTitle;
    author = dialog.m_strArtist;
    return true;
}
