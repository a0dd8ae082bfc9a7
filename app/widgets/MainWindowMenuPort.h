#pragma once

// The menu port of the main window: the document's, the strip's and the canvas's
// commands through CDocumentMenuPort, the window's own through CQuindelDlgWidget.

#include "app/commands/DocumentMenuPort.h"
#include "canvas/widgets/QtClipboard.h"

class CQuindelDlgWidget;

namespace qn::app {

class CMainWindowMenuPort : public CDocumentMenuPort
{
public:
    explicit CMainWindowMenuPort(CQuindelDlgWidget& window);

    SMenuState MenuState() const override;
    int HistoryCount(int list) const override;
    void ActivateMainWindow() override;
    // While a key's command runs the main window is not made active: the window the key was
    // pressed in keeps the focus, so the next keys go on where the user is.
    void HoldActivation(bool hold) { m_activationHeld = hold; }
    bool ActivationHeld() const { return m_activationHeld; }
    void CommandRouted() override;
    void OnExit() override;
    void ShowHelp(const std::string& topic) override;

    // Canvas commands whose result the window's readouts show once the document's
    // port has run them.
    void ToggleAntiAliasing() override;
    void ToggleTransparentMode() override;
    void SetLockedChannels(uint32_t mask) override;
    uint32_t LockedChannels() const override;
    void SetGradientFill(bool on) override;
    bool GradientFill() const override;
    void ToggleGrid() override;
    void OnSetHotspot() override;
    // Enter drops the figure in progress, which the canvas then no longer shows.
    void CancelPolyline() override;
    void RunEffect(int commandId) override;
    void ChooseStripColor() override;
    void ToggleAniPreview() override;
    void SelectLanguage(int index) override;
    void OpenSiteLink(const std::string& pathAndQuery) override;
    void RunCommandDialog(int id) override;
    void LibraryCommand(int id) override;
    void OpenRecentLibrary(int index) override;
    // How long the program that holds the clipboard left it unanswered (0: it answers).
    int ClipboardSilentSeconds() const { return m_clipboard.SilentSeconds(); }
    // The same of the program that holds the selected text a middle click pastes.
    int SelectionSilentSeconds() const { return m_selection.SilentSeconds(); }

private:
    CQuindelDlgWidget& m_window;
    CQtClipboard m_clipboard;
    CQtClipboard m_selection { nullptr, QClipboard::Selection };
    bool m_activationHeld = false;
};

} // namespace qn::app
