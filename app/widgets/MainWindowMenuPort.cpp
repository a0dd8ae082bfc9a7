/*
 * Gives the main window's menu the state it needs and carries out the commands that belong to the
 * window rather than to the document. The base port is built on the window's document and told to
 * use this object's own clipboard, so it handles the document, strip and canvas commands.
 * MenuState gathers one snapshot from the document, the canvas, the library session and the colour
 * toolbar. For the canvas-related entries it calls WindowStateOf, the same function the window
 * uses to set its controls, so the menu and the controls agree. The remaining methods pass their
 * command to CQuindelDlgWidget.
 */
#include "app/widgets/MainWindowMenuPort.h"

#include "app/MainWindowReadouts.h"
#include "app/QuindelDlg.h"
#include "app/widgets/MainWindowLibrary.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "app/widgets/ToolWindows.h"
#include "canvas/ImagePaintArea.h"
#include "canvas/widgets/ColorToolbar.h"
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "support/LanguageManager.h"

namespace qn::app {
CMainWindowMenuPort::CMainWindowMenuPort(CQuindelDlgWidget& window)
    : CDocumentMenuPort(window.Document())
    , m_window(window)
{
    SetClipboard(&m_clipboard);
}

SMenuState CMainWindowMenuPort::MenuState() const
{
    CQuindelDlg& doc = m_window.Document();
    SMenuState s;
    s.documentType = doc.m_nDocumentType;
    // The index is checked against the image count before the current image is used; with no
    // images, or an index of -1, the size and depth fields keep their defaults.
    if (doc.GetCurrentIndex() >= 0 && doc.GetCurrentIndex() < doc.GetImageCount()) {
        s.imageWidth = doc.GetCurrentImage()->GetWidth();
        s.imageHeight = doc.GetCurrentImage()->GetHeight();
        s.imageDepth = doc.GetImageDepth(doc.GetCurrentIndex());
    }
    s.language = g_languageManager.FindLanguage("");
    s.grid = m_window.GridShown();
    s.zoomLevel = ZoomLevel();
    s.clipboardHasPicture = ClipboardHasPicture();
    // What the window's controls show, from the same function that sets them.
    if (const CImagePaintArea* canvas = Canvas()) {
        SWindowFlags flags = m_window.WindowFlags();
        // The menu asks the clipboard itself instead of using the window's flag, which changes
        // only on the clipboard timer's tick, so the menu shows what the clipboard holds right
        // now.
        flags.clipboardHasPicture = s.clipboardHasPicture;
        const SWindowState shown = WindowStateOf(doc, *canvas, flags);
        // All seven shape buttons follow the one documentShape value, just as ApplyState enables
        // the same set of controls from it.
        s.addButton = s.deleteButton = s.upButton = s.downButton = shown.documentShape;
        s.sizeButton = s.depthButton = s.typeButton = shown.documentShape;
        s.undoButton = shown.undo.undo;
        s.redoButton = shown.undo.redo;
        s.antiAliasing = shown.antiAliasing;
        s.transparentMode = shown.transparentMode;
        s.lockedChannels = shown.lockedChannels;
        s.gradientFill = canvas->GetPaintSettings().fillKind != 0;
        s.tool = shown.tool;
        // A selection exists only when its left edge is not the unset marker.
        s.hasSelection = shown.selection.left != kUnsetRectLeft;
    }
    s.aniPreviewRunning = m_window.AniPreviewRunning();
    s.effectsPanelVisible = m_window.ToolWindows().IsVisible(EToolWindow::EffectsToolbar);
    s.libraryToolbarVisible = m_window.ToolWindows().IsVisible(EToolWindow::LibraryToolbar);
    const CIconLibrary& library = m_window.Library().Session().Library();
    s.librarySave = s.librarySaveAs = library.IsOpen();
    s.libraryAdd = library.IsOpen() && library.IsIcl();
    // Deleting needs an open ICL library that would keep at least one icon: with 2 icons it is
    // allowed, with 1 it is not.
    s.libraryDelete = s.libraryAdd && library.IconCount() >= 2;
    if (const CColorToolbar* colors = m_window.ColorToolbar()) {
        s.historyColorsRow = colors->HistoryRowsShown();
        s.standardColorsRow = colors->StandardRowsShown();
    }
    // Any nonzero result counts as on.
    s.checkUpdateAtStartup = CQuindelDlg::CheckUpdateAtStartup(-1) != 0;
    s.windowCommands = m_window.WindowCommands();
    return s;
}

// Lists 0 to 3 are the document's icon, cursor, executable and image histories, and 4 is the
// library session's history; any other number gives 0.
int CMainWindowMenuPort::HistoryCount(int list) const
{
    CQuindelDlg& doc = m_window.Document();
    switch (list) {
    case 0:
        return doc.m_iconsHistory.GetCount();
    case 1:
        return doc.m_cursorsHistory.GetCount();
    case 2:
        return doc.m_executablesHistory.GetCount();
    case 3:
        return doc.m_imagesHistory.GetCount();
    case 4:
        return m_window.Library().Session().History().GetCount();
    default:
        return 0;
    }
}

void CMainWindowMenuPort::LibraryCommand(int id)
{
    m_window.Library().RunCommand(id);
}
void CMainWindowMenuPort::OpenRecentLibrary(int index)
{
    m_window.Library().OpenRecent(index);
}
void CMainWindowMenuPort::ActivateMainWindow()
{
    // While HoldActivation(true) is in effect, this does nothing, so the focus stays in the window
    // where the key was pressed.
    if (!m_activationHeld)
        m_window.activateWindow();
}
void CMainWindowMenuPort::CommandRouted()
{
    // After each routed command the window's controls are brought up to date from the new state.
    m_window.RefreshFromState();
}
void CMainWindowMenuPort::OnExit()
{
    m_window.OnExit();
}
void CMainWindowMenuPort::ShowHelp(const std::string& topic)
{
    m_window.ShowHelp(topic);
}

void CMainWindowMenuPort::ToggleAntiAliasing()
{
    m_window.ToggleAntiAliasing();
}
void CMainWindowMenuPort::ToggleTransparentMode()
{
    m_window.ToggleTransparentMode();
}
void CMainWindowMenuPort::SetLockedChannels(uint32_t mask)
{
    m_window.SetLockedChannels(mask);
}
uint32_t CMainWindowMenuPort::LockedChannels() const
{
    return m_window.LockedChannels();
}
void CMainWindowMenuPort::SetGradientFill(bool on)
{
    m_window.SetGradientFill(on);
}
bool CMainWindowMenuPort::GradientFill() const
{
    const CImagePaintArea* canvas = Canvas();
    // Without a canvas there is no gradient fill; otherwise it uses the same fillKind test as
    // MenuState.
    return canvas && canvas->GetPaintSettings().fillKind != 0;
}
void CMainWindowMenuPort::ToggleGrid()
{
    m_window.ToggleGrid();
}
void CMainWindowMenuPort::CancelPolyline()
{
    // The base port drops the figure first, so the repaint that follows no longer draws it.
    CDocumentMenuPort::CancelPolyline();
    if (QWidget* canvas = m_window.Canvas())
        canvas->update();
}
void CMainWindowMenuPort::OnSetHotspot()
{
    m_window.OnSetHotspot();
}
void CMainWindowMenuPort::ToggleAniPreview()
{
    m_window.ToggleAniPreview();
}

void CMainWindowMenuPort::ChooseStripColor()
{
    m_window.ChooseStripColor();
}
void CMainWindowMenuPort::RunCommandDialog(int id)
{
    m_window.RunCommandDialog(id);
}
void CMainWindowMenuPort::SelectLanguage(int index)
{
    m_window.SelectLanguage(index);
}
void CMainWindowMenuPort::OpenSiteLink(const std::string& pathAndQuery)
{
    m_window.OpenSiteLink(pathAndQuery);
}
void CMainWindowMenuPort::RunEffect(int commandId)
{
    m_window.RunEffect(commandId);
}

} // namespace qn::app
