// What the main window's window commands open: one row per command. A tool
// window is created once, held by CToolWindows in its slot and switched by its
// command; a modal dialog lives on the stack of its row's function, with the
// interface disabled around it. Adding a window is a row here plus its own files.

#include "app/CommandIds.h"
#include "app/QuindelDlg.h"
#include "app/SiteUrl.h"
#include "app/commands/MenuTable.h"
#include "app/widgets/AboutDlg.h"
#include "app/widgets/AssociateDlg.h"
#include "app/widgets/InstallPhotoshopPluginDlg.h"
#include "app/widgets/MainWindowLibrary.h"
#include "app/widgets/MainWindowMenuPort.h"
#include "app/widgets/OptionsDlg.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "app/widgets/ToolWindows.h"
#include "canvas/ImagePaintArea.h"
#include "canvas/Tools.h"
#include "canvas/widgets/ColorToolbar.h"
#include "canvas/widgets/EnterTextDlg.h"
#include "canvas/widgets/FillPropDlg.h"
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "canvas/widgets/ToolOptionPanels.h"
#include "effects/widgets/EffectsTools.h"
#include "effects/widgets/NavigatorToolbar.h"
#include "iconfiles/widgets/LibraryTools.h"
#include "platform/ProgramPath.h"
#include "support/LanguageManager.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/Ports.h"
#include "ui/ToolDlg.h"
#include "ui/UiText.h"

#include "app/Globals.h"

#include <QHideEvent>
#include <QMenu>
#include <QShowEvent>
#include <QUrl>

using namespace qn::app;

namespace {

using RunDialog = void (*)(CQuindelDlgWidget& window, int id);

struct SDialogRow
{
    int command;
    // A tool window's slot; Unused for a row that runs a function.
    EToolWindow toolWindow;
    RunDialog run;
    // The interface is disabled while run runs.
    bool modal;
};

// A modal dialog of the main window, on the stack for exactly its lifetime.
template <class Dialog>
void RunModal(CQuindelDlgWidget& window, int)
{
    Dialog dialog(&window);
    qn::ui::GetModalRunner().RunModal(dialog);
}

void SwitchUpdateAtStartup(CQuindelDlgWidget&, int)
{
    CQuindelDlg::CheckUpdateAtStartup(CQuindelDlg::CheckUpdateAtStartup(-1) ? 0 : 1);
}

void RunAssociations(CQuindelDlgWidget& window, int)
{
    CAssociateDlg dialog(SDesktopFolders::FromEnvironment(), &window);
    if (qn::ui::GetModalRunner().RunModal(dialog) == QDialog::Accepted && !dialog.Written())
        window.ShowMessage(g_languageManager.GetText("Msg", "assoc_not_written",
                               "The file types could not be changed: the desktop's list of default programs could "
                               "not be written."),
            kIconWarning, kButtonsOk);
}

void RunOptions(CQuindelDlgWidget& window, int)
{
    COptionsDlg dialog([&window](const SOptionsValues& values) { window.ApplyOptions(values); }, &window);
    qn::ui::GetModalRunner().RunModal(dialog);
}

// No menu item or key carries this command; the installer copies the plug-in files that lie
// beside the program.
void RunPluginInstaller(CQuindelDlgWidget& window, int)
{
    CInstallPhotoshopPluginDlg dialog(
        ReadEditorSetting, ProgramFile().parent_path(),
        [&window](const std::string& text) { window.ShowMessage(text, kIconInformation, kButtonsOk); }, &window);
    qn::ui::GetModalRunner().RunModal(dialog);
}

void CheckForUpdates(CQuindelDlgWidget& window, int)
{
    window.StartUpdateCheck(kCheckByUser);
}

// The caption menu's Exit leaves the way the File menu's does: unsaved work is asked about first.
void Exit(CQuindelDlgWidget& window, int)
{
    window.OnExit();
}

// The colour commands of the main menu run the colour toolbar's handlers.
void ColorToolbarCommand(CQuindelDlgWidget& window, int id)
{
    auto* toolbar = dynamic_cast<CColorToolbar*>(window.ToolWindows().Get(EToolWindow::ColorToolbar));
    if (!toolbar)
        return;
    switch (id) {
    case kCmdFirstBrushColor:
    case kCmdSecondBrushColor:
        toolbar->OnBrushColorCommand(id == kCmdSecondBrushColor);
        break;
    case kCmdTranspFirstColor:
    case kCmdTranspSecondColor:
        toolbar->OnTranspBrushColor(id == kCmdTranspSecondColor);
        break;
    case kCmdCanvasBackgroundColor:
        toolbar->OnEditAreaBackgroundColor();
        break;
    case kCmdHistoryColors:
        toolbar->OnHistoryOfColors();
        break;
    case kCmdStandardColors:
        toolbar->OnStandard16Colors();
        break;
    default:
        break;
    }
}

// The colour toolbar's way to the canvas and the main window's readouts.
class CMainWindowColorHost : public CColorToolbarHost
{
public:
    explicit CMainWindowColorHost(CQuindelDlgWidget& window)
        : m_window(window)
    {
    }
    CImagePaintArea& PaintArea() override { return m_window.Canvas()->Area(); }
    void UpdateColorInfo() override { m_window.UpdateColorInfo(); }
    void RedrawCanvas() override { m_window.Canvas()->update(); }
    QPoint CanvasTopLeft() const override { return m_window.Canvas()->mapToGlobal(QPoint(0, 0)); }
    // Through the fill panel, so that its switch is released and its next change keeps the fill solid.
    void StopGradientFill() override { m_window.SetGradientFill(false); }

private:
    CQuindelDlgWidget& m_window;
};

constexpr SDialogRow kDialogRows[] = {
    { kCmdAbout, EToolWindow::Unused, RunModal<CAboutDlg>, true },
    { kCmdAssociations, EToolWindow::Unused, RunAssociations, true },
    { kCmdOptions, EToolWindow::Unused, RunOptions, true },
    { kCmdInstallPlugin, EToolWindow::Unused, RunPluginInstaller, true },
    { kCmdEffectsToolbar, EToolWindow::EffectsToolbar, nullptr, false },
    { kCmdLibraryToolbar, EToolWindow::LibraryToolbar, nullptr, false },
    // Does nothing while there is no navigator, which nothing of the program makes.
    { kCmdNavigatorToolbar, EToolWindow::Navigator, nullptr, false },
    { kCmdCheckForUpdates, EToolWindow::Unused, CheckForUpdates, false },
    { kCmdCheckUpdatesAtStartup, EToolWindow::Unused, SwitchUpdateAtStartup, false },
    { kCmdFirstBrushColor, EToolWindow::ColorToolbar, ColorToolbarCommand, false },
    { kCmdSecondBrushColor, EToolWindow::ColorToolbar, ColorToolbarCommand, false },
    { kCmdTranspFirstColor, EToolWindow::ColorToolbar, ColorToolbarCommand, false },
    { kCmdTranspSecondColor, EToolWindow::ColorToolbar, ColorToolbarCommand, false },
    { kCmdCanvasBackgroundColor, EToolWindow::ColorToolbar, ColorToolbarCommand, false },
    { kCmdHistoryColors, EToolWindow::ColorToolbar, ColorToolbarCommand, false },
    { kCmdStandardColors, EToolWindow::ColorToolbar, ColorToolbarCommand, false },
    { kCmdExit, EToolWindow::Unused, Exit, false },
};

const SDialogRow* FindDialogRow(int command)
{
    for (const SDialogRow& row : kDialogRows)
        if (row.command == command)
            return &row;
    return nullptr;
}

// The effects panel's "Other" drop-down: these items of the Effects menu, with its texts.
std::vector<std::pair<int, std::string>> OtherEffectsItems()
{
    std::vector<std::pair<int, std::string>> items;
    for (int id : { kCmdInvert, kCmdOpacity, 0, kCmdRotateHalf, kCmdCustomRotate }) {
        std::string text;
        for (const SMenuRow& row : EffectsMenuRows())
            if (row.kind == EMenuRow::Command && row.id == id)
                text = row.text;
        items.emplace_back(id, text);
    }
    return items;
}

// The tool windows by slot: those created at start-up and the navigator.
std::unique_ptr<CToolDlg> MakeToolWindow(CQuindelDlgWidget& window, EToolWindow slot)
{
    switch (slot) {
    case EToolWindow::EffectsToolbar:
        return std::make_unique<CEffectsTools>(
            &window, [&window](int command) { window.RunEffect(command); }, OtherEffectsItems());
    case EToolWindow::LibraryToolbar:
        return std::make_unique<CLibraryTools>(window.Library().Session(), &window);
    case EToolWindow::ColorToolbar:
        return std::make_unique<CColorToolbar>(window.ColorToolbarHost(), &window);
    case EToolWindow::FillOptions:
        return std::make_unique<CFillPropDlg>(&window, window.Canvas()->Area());
    case EToolWindow::Navigator:
        return std::make_unique<CNavigatorToolbar>(
            &window, [&window](POINT p) { window.Canvas()->Area().CenterOnPoint(p.x, p.y); });
    default:
        return nullptr;
    }
}

// The options panel of a tool (pen and eraser, the rectangles, polyline and polygon,
// replace colours, text); null for a tool without one.
std::unique_ptr<CToolDlg> MakeToolOptionsPanel(CQuindelDlgWidget& window, int tool)
{
    CImagePaintArea& canvas = window.Canvas()->Area();
    switch (tool) {
    case TOOL_PEN:
    case TOOL_ERASER:
        return std::make_unique<CPenOptDlg>(tool == TOOL_ERASER, &window, canvas);
    case TOOL_RECT:
    case TOOL_FILLED_RECT:
        return std::make_unique<CRectOptDlg>(&window, canvas);
    case TOOL_POLYLINE:
    case TOOL_POLYGON:
        return std::make_unique<CPolyOptDlg>(&window, canvas);
    case TOOL_REPLACE_COLORS:
        return std::make_unique<CReplaceOptDlg>(&window, canvas);
    case TOOL_TEXT:
        return std::make_unique<CEnterTextDlg>(&window, canvas);
    default:
        return nullptr;
    }
}

// A web link of the splash picture: a page of the program's site through the site's address
// rules, or the collections' fixed https address.
void OpenWebLink(CQuindelDlgWidget& window, const std::string& link)
{
    const std::string site(kSiteAddress);
    if (link.rfind(site, 0) == 0) {
        window.OpenSiteLink(link.substr(site.size()));
        return;
    }
    if (link != kCollectionsAddress)
        return;
    const QUrl url(qn::ui::ToQt(TestModeAddress(link, g_bTestMode)), QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("https"))
        qn::ui::GetUrlOpener().OpenUrl(url);
}

bool IsLanguageCommand(int id)
{
    return id >= kCmdLanguageFirst && id < kCmdLanguageFirst + kLanguageCommands;
}

} // namespace

bool CQuindelDlgWidget::CanRunCommandDialog(int id) const
{
    if (IsLanguageCommand(id))
        return id - kCmdLanguageFirst < g_languageManager.GetLanguageCount();
    const SDialogRow* row = FindDialogRow(id);
    if (!row)
        return false;
    return row->toolWindow == EToolWindow::Unused || m_toolWindows->Get(row->toolWindow);
}

std::vector<int> CQuindelDlgWidget::WindowCommands() const
{
    std::vector<int> commands;
    for (const SDialogRow& row : kDialogRows)
        if (CanRunCommandDialog(row.command))
            commands.push_back(row.command);
    return commands;
}

void CQuindelDlgWidget::RunCommandDialog(int id)
{
    if (IsLanguageCommand(id)) {
        SelectLanguage(id - kCmdLanguageFirst);
        return;
    }
    if (!CanRunCommandDialog(id))
        return;
    const SDialogRow& row = *FindDialogRow(id);
    if (!row.run) {
        m_toolWindows->Toggle(row.toolWindow);
        return;
    }
    if (row.modal)
        EnableInterface(false);
    row.run(*this, id);
    if (row.modal)
        EnableInterface(true);
}

CColorToolbarHost* CQuindelDlgWidget::ColorToolbarHost()
{
    if (!m_colorToolbarHost)
        m_colorToolbarHost = std::make_unique<CMainWindowColorHost>(*this);
    return m_colorToolbarHost.get();
}

CColorToolbar* CQuindelDlgWidget::ColorToolbar() const
{
    return dynamic_cast<CColorToolbar*>(m_toolWindows->Get(EToolWindow::ColorToolbar));
}

void CQuindelDlgWidget::RunSplash()
{
    if (m_splashOpen)
        return;
    m_splashOpen = true;
    CSplashDlg splash([this] { ShowHelp("icons.html"); },
        [this](int link) { OpenWebLink(*this, g_siteLinks[size_t(link)]); }, this);
    EnableInterface(false);
    qn::ui::GetModalRunner().RunModal(splash);
    EnableInterface(true);
    m_splashOpen = false;
}

void CQuindelDlgWidget::CreateToolWindows()
{
    for (EToolWindow slot : { EToolWindow::EffectsToolbar, EToolWindow::FillOptions,
             EToolWindow::LibraryToolbar, EToolWindow::ColorToolbar })
        CreateToolWindow(slot);
}

void CQuindelDlgWidget::CreateToolWindow(EToolWindow slot)
{
    // A closing window makes no new ones: those it had stored their places already.
    if (m_destroyed || m_toolWindows->Get(slot))
        return;
    if (auto window = MakeToolWindow(*this, slot))
        m_toolWindows->Set(slot, std::move(window));
}

void CQuindelDlgWidget::CreateToolOptionsPanel()
{
    if (m_destroyed || m_toolWindows->Get(EToolWindow::ToolOptions))
        return;
    const int tool = m_menuPort->CurrentTool();
    auto panel = MakeToolOptionsPanel(*this, tool);
    if (!panel)
        return;
    panel->setVisible(m_firstPictureShown && isVisible());
    m_toolWindows->Set(EToolWindow::ToolOptions, std::move(panel));
    m_toolOptionsTool = tool;
}

void CQuindelDlgWidget::SetGradientFill(bool on)
{
    if (auto* fill = static_cast<CFillPropDlg*>(m_toolWindows->Get(EToolWindow::FillOptions))) {
        fill->SetGradientFill(on);
    } else {
        SPaintSettings paint = m_canvas->Area().GetPaintSettings();
        paint.fillKind = on ? 1 : 0;
        m_canvas->Area().SetPaintSettings(paint);
    }
    ShowToolStates();
}

void CQuindelDlgWidget::ToolOptionsFollowTool(int tool)
{
    if (tool == m_toolOptionsTool)
        return;
    m_toolWindows->Set(EToolWindow::ToolOptions, nullptr);
    m_toolOptionsTool = -1;
    CreateToolOptionsPanel();
}

std::unique_ptr<QMenu> CQuindelDlgWidget::BuildCaptionMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    auto item = [this, &menu](QMenu* to, int id, const char* text, bool checked) {
        const std::string translated = g_languageManager.GetTextById(kMainMenuSection, id, text);
        QAction* action = to->addAction(qn::ui::ToQt(translated));
        qn::ui::SetCommandId(action, id);
        action->setCheckable(checked);
        action->setChecked(checked);
        action->setEnabled(id == kCmdLanguageFirst || CanRunCommandDialog(id));
        return action;
    };
    QMenu* languages = menu->addMenu(qn::ui::ToQt(g_languageManager.GetText(kMainMenuSection, "0+33300", "Language")));
    const int count = std::min(g_languageManager.GetLanguageCount(), kLanguageCommands);
    const int current = g_languageManager.FindLanguage("");
    if (count == 0)
        item(languages, kCmdLanguageFirst, "Default (English)", true);
    for (int i = 0; i < count; ++i) {
        QAction* action = languages->addAction(qn::ui::ToQt(g_languageManager.ListedLanguageName(i)));
        qn::ui::SetCommandId(action, kCmdLanguageFirst + i);
        action->setCheckable(i == current);
        action->setChecked(i == current);
    }
    item(menu.get(), kCmdOptions, "Options ...\tF12", false);
    menu->addSeparator();
    item(menu.get(), kCmdEffectsToolbar, "Effects toolbar", m_toolWindows->IsVisible(EToolWindow::EffectsToolbar));
    item(menu.get(), kCmdLibraryToolbar, "Library toolbar", m_toolWindows->IsVisible(EToolWindow::LibraryToolbar));
    menu->addSeparator();
    item(menu.get(), kCmdCheckForUpdates, "Check for Updates", false);
    item(menu.get(), kCmdCheckUpdatesAtStartup, "Check for Updates at Startup",
        CQuindelDlg::CheckUpdateAtStartup(-1) != 0);
    menu->addSeparator();
    item(menu.get(), kCmdAbout, "About ...", false);
    item(menu.get(), kCmdExit, "Exit\tAlt+F4", false);
    return menu;
}

void CQuindelDlgWidget::OnCaptionIcon()
{
    std::unique_ptr<QMenu> menu = BuildCaptionMenu();
    if (const unsigned id = Button(kIdCaptionIcon)->TrackMenu(menu.get(), this))
        RunCommandDialog(static_cast<int>(id));
}

void CQuindelDlgWidget::changeEvent(QEvent* event)
{
    CToolDlg::changeEvent(event);
    // Whoever disables the main window disables its tool windows with it.
    if (event->type() == QEvent::EnabledChange)
        EnableInterface(isEnabled());
}

void CQuindelDlgWidget::showEvent(QShowEvent* event)
{
    CToolDlg::showEvent(event);
    // The first time, they follow once the window shows its first picture.
    if (!event->spontaneous() && m_firstPictureShown)
        m_toolWindows->FollowMainWindow(true);
}

void CQuindelDlgWidget::hideEvent(QHideEvent* event)
{
    CToolDlg::hideEvent(event);
    if (!event->spontaneous())
        m_toolWindows->FollowMainWindow(false);
}
