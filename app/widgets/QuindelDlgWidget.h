#pragma once

// The main window: the document's window, the owner of the tool windows and
// the framework's idea of "the main window". It turns the window's events into
// calls on the document (CQuindelDlg) and shows what the document holds; the
// canvas, the image strip and the main menu take the places left for them.

#include "app/CommandIds.h"
#include "app/DocumentPorts.h"
#include "app/MainTimers.h"
#include "app/MainWindowReadouts.h"
#include "app/MainWindowSettings.h"
#include "app/UpdateCheck.h"
#include "support/Worker.h"
#include "ui/MainWindowPort.h"
#include "ui/ToolDlg.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CButtonST;
class CIconsViewWidget;
class CEditEx;
class CIconSlider;
class CImagePaintAreaWidget;
class CColorToolbar;
class CColorToolbarHost;
class CTranspStatic;
class QComboBox;
class CQuindelDlg;
class CUndoHistory;
struct SOptionsValues;
class QMenu;
class QMenuBar;
class CDroppedFiles;
class QTimer;
namespace qn::ui {
struct SWindowLayout;
}

namespace qn::app {

class CExportServer;
class CMainWindowLibrary;
class CToolWindows;
class CMainWindowMenuPort;
class CQtFileChooser;
enum class EToolWindow;

} // namespace qn::app

class CQuindelDlgWidget : public CToolDlg,
                          public CMainWindowPort,
                          public qn::app::CDocumentPrompt,
                          public qn::app::CDocumentNotices,
                          public qn::app::CDocumentDialogs
{
    Q_OBJECT

public:
    // args: the command line (args[0] the program); startFolder: where relative paths on it
    // are taken from.
    CQuindelDlgWidget(std::vector<std::string> args, std::string startFolder, QWidget* parent = nullptr);
    ~CQuindelDlgWidget() override;

    CQuindelDlg& Document() { return *m_document; }
    // The open icon library, its window and its toolbar.
    qn::app::CMainWindowLibrary& Library() const { return *m_library; }
    qn::app::CFileChooser& FileChooser() const;
    CImagePaintAreaWidget* Canvas() const { return m_canvas; }
    const SMainWindowSettings& Settings() const { return m_settings; }
    CButtonST* Button(int id) const;
    QMenu* RecentMenu() const { return m_recentMenu; }

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    // Work the user need not wait for to see the window: run once it has shown its first
    // picture (at once, queued, when it has).
    void AfterFirstPicture(std::function<void()> work);
    // Says that the program a drop came from did not answer for the seconds waited: nothing is dropped.
    void TellSilentDrop(int seconds);
    // What the window shows, worked out again from the document and the canvas and put on
    // the controls where it changed; after every command, key, button, notice and tick.
    void RefreshFromState();
    // The few facts the window state needs beyond the document and the canvas.
    qn::app::SWindowFlags WindowFlags() const;
    // Exit: asks about unsaved changes; true when the window closed.
    bool OnExit();
    // The desktop session ends: the questions of exit; true when the program went.
    bool OnEndSession();
    // What the window writes back when it goes: placement, settings and recent lists.
    void OnDestroy();
    void BuildOpenMenu();
    // Another program asked for the clipboard's picture as a new image.
    void OnExportRequest();
    // The image strip: its slider's position and the wheel over it scroll it; the selection
    // colour behind the current and the selected images is the user's choice.
    CIconsViewWidget* Strip() const;
    void OnStripSlider();
    void OnStripWheel(int delta);
    void ChooseStripColor();
    // The window's timers: 9 the animated-cursor preview, 10 the screen capture, 20 the
    // clipboard watch. Each tick is this call, so tests drive them.
    void OnTimer(int id);
    void ToggleAniPreview();
    bool AniPreviewRunning() const { return m_aniPreview.Running(); }
    // Screen capture around the pointer into the selection, or the current image without
    // one, where the display lets a program read the screen; a new or opened document ends it.
    void SwitchScreenCapture();
    bool IsCapturing() const { return m_bCapturing; }
    bool TimerRunning(int id) const;
    // The main menu's own commands (MainWindowMenuCommands.cpp): the interface's language,
    // the recent-file pop-ups and the pages of the web site. MainMenu is the bar with the
    // items of its pull-downs, made now if they were not yet.
    QMenuBar* MainMenu();
    void SelectLanguage(int index);
    void RefreshInterface() override;
    // The interface colours on every button and slider of the window (MainWindowColours.cpp).
    void ApplyInterfaceColours();
    // The options dialog's values shown at once: the window's colours, then the refresh that
    // reaches every tool window.
    void ApplyOptions(const SOptionsValues& values);
    void OpenSiteLink(const std::string& pathAndQuery);
    // The window commands (MainWindowDialogs.cpp): what each opens, the tool windows and
    // the tool options panel, and the caption icon's menu.
    qn::app::CToolWindows& ToolWindows() const { return *m_toolWindows; }
    // False for a command whose window the program does not have (yet).
    bool CanRunCommandDialog(int id) const;
    std::vector<int> WindowCommands() const;
    void RunCommandDialog(int id);
    // The tool windows that start with the program.
    void CreateToolWindows();
    // Makes the window of a slot that has none; the navigator is made only this way.
    void CreateToolWindow(qn::app::EToolWindow slot);
    void CreateToolOptionsPanel();
    // A tool change closes the panel of the tool before and opens that of the new one.
    void ToolOptionsFollowTool(int tool);
    std::unique_ptr<QMenu> BuildCaptionMenu();
    void OnCaptionIcon();
    // Ends the program at once, without asking about unsaved changes.
    void EndAtOnce();
    // The picture window shown when the user leaves the program, until they close it.
    void RunSplash();

    // Effects (MainWindowEffects.cpp): every effect and transform runs here, one at a time,
    // with the interface disabled meanwhile.
    void RunEffect(int id);
    // F5, F6 and F7 (kCmdKey...), and the Effects button: a running preview stops first.
    void RunEffectKey(int key);
    void OnEffectsButton();

    // The update check (MainWindowUpdate.cpp): one at a time on the window's worker, its
    // answer handed back as a queued call. code: kCheckByUser or kCheckAtStartup; a user's
    // check asked for while the start-up check runs makes that check report every outcome.
    void StartUpdateCheck(int code);
    bool UpdateCheckRunning() const;
    // Where the check asks and which authorities it trusts in place of the system's (empty:
    // the system's); the program's own site unless a test points it at its server.
    void SetUpdateService(std::string site, std::string authorities);

    // Readouts, tool selection and the canvas's commands (MainWindowReadouts.cpp).
    void SelectTool(int tool);
    void UpdateColorInfo();
    // The colour toolbar once it exists, else null; and its way to this window.
    CColorToolbar* ColorToolbar() const;
    CColorToolbarHost* ColorToolbarHost();
    void OnSetHotspot();
    // A notice the canvas posted: kCanvasNoticeChanged or kCanvasNoticeHotspot.
    void OnCanvasNotice(int code);
    // After every mouse action on the canvas and every change the canvas made itself: the tool
    // buttons, the colour read-outs and the colour toolbar's field show the canvas's state,
    // the field its first brush colour, which joins its recent colours.
    void OnCanvasClick();
    void SetLockedChannels(uint32_t mask);
    uint32_t LockedChannels() const;
    // Through the fill panel when it is there, so that its button shows the choice.
    void SetGradientFill(bool on);
    void ToggleGrid();
    bool GridShown() const { return m_settings.showGrid; }
    void ToggleAntiAliasing();
    void ToggleTransparentMode();
    bool TransparentMode() const;
    const qn::app::SColorReadouts& ColorReadouts() const { return m_colorReadouts; }
    qn::app::SUndoButtons UndoButtons() const { return m_shown ? m_shown->undo : qn::app::SUndoButtons {}; }

    // CMainWindowPort
    QWidget* MainWindow() const override;
    SInterfaceColors InterfaceColors() const override { return m_colours; }
    std::array<QWidget*, kToolWindowSlots> ToolWindowSlots() const override;
    int ShowMessage(const std::string& text, unsigned iconId, int buttonSet) override;
    QIcon CheckIcon() const override;
    QIcon RadioIcon() const override;
    bool TranslateAccelerator(const QKeyEvent& key) override;

    // CDocumentPrompt
    void EnableInterface(bool enable) override;
    // CDocumentNotices
    void ImageSelected(int index) override;
    void SlotsChanged(bool toStart) override;
    void DocumentTypeApplied(int type) override;
    void SetCaption(const std::string& text) override;
    void RatesChanged() override;
    void RecentFilesChanged() override
    {
        BuildOpenMenu();
        FillHistoryMenus();
    }
    // The File menu's recent lists, the libraries' among them.
    void FillHistoryMenus();
    void StopAniPreview() override;
    void ForgetStripSelection() override;
    // CDocumentDialogs
    bool RunSizeDialog(int& width, int& height) override;
    bool RunDitherDialog() override;
    bool RunCursorPropertiesDialog(std::string& title, std::string& author, const std::string& durationLine,
        const std::string& framesLine) override;
    int RunImportDialog(const CDib* picture, const std::string& path, qn::app::SImportedImage& out) override;
    bool RunIconDialog(const std::string& path, const std::string& folder, bool tryOpen,
        const TakeIconChoice& take) override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Tells the user, after what asked has ended, that another program did not answer for the
    // seconds waited: the message of the key in "Msg", also on the standard error when asked.
    void TellSilence(const char* key, const char* english, int seconds, bool onStandardError);
    // The controls as the window's layout table has them (MainWindowLayout.cpp).
    static const qn::ui::SWindowLayout& Layout();
    void RunCommand(int id);
    void CreateControls();
    void AnchorControls();
    // Their pictures, menus and signals.
    void SetUpControls();
    // The recent lists, from and to the settings (MainWindowMenuCommands.cpp).
    void LoadHistories();
    void SaveHistories();
    void RunCommandLine();
    // The chosen command of a drop-down button; with 0 the button's menu is shown first.
    int ChosenCommand(int buttonId, QMenu* menu);
    void ReportUnreadableSettings();
    // Another program held the settings file past the store's wait (the reason says which).
    void ReportSettingsWait(const std::string& reason);
    // The canvas (MainWindowCanvas.cpp).
    void ConnectCanvas();
    void ApplyCanvasSettings();
    void ShowCurrentImageOnCanvas();
    // What the canvas holds goes back into the settings written on close.
    void TakeCanvasSettings();
    // The zoom list's entries, the pen size and what the canvas tells the readouts.
    void ConnectCanvasReadouts();
    void ShowRate(unsigned rate);
    void RefreshAllFromState();
    // The tool column, and the Undo and Redo buttons' states (MainWindowToolColumn.cpp).
    void CreateToolButtons(QPoint columnTopLeft);
    // The select button's and the eraser's double clicks.
    void ConnectToolDoubleClicks();
    // The pressed tool, the painting switches and the locks as the buttons show them.
    void ShowToolStates();
    void ApplyState(const qn::app::SWindowState& state);
    // The strip reaches down to the animated-cursor controls, or without them to the alpha slider.
    void LayOutStripColumn(bool animated);
    void ConnectStrip();
    void TranslateMainMenu();
    // The bar as it is: its items come once the window is up, or when a pull-down opens first.
    QMenuBar* MenuBar() const;
    void MakeMainMenuItems();
    void StartTimers();
    QTimer* Timer(int id) const;
    void OnAniPreviewTimer();
    void OnScreenCaptureTimer();
    void OnClipboardTimer();
    void PlaceStripSlider(int max, int pos);
    void OnUpdateReply(const qn::app::SUpdateReply& reply);

    std::vector<std::string> m_args;
    std::string m_startFolder;
    SMainWindowSettings m_settings;
    SInterfaceColors m_colours;
    // Declared first among the parts so that it goes last: the windows use its session.
    std::unique_ptr<qn::app::CMainWindowLibrary> m_library;
    std::unique_ptr<qn::app::CQtFileChooser> m_chooser;
    std::unique_ptr<CQuindelDlg> m_document;
    std::unique_ptr<qn::app::CExportServer> m_exportServer;
    std::unique_ptr<CDroppedFiles> m_droppedFiles;
    std::unique_ptr<qn::app::CMainWindowMenuPort> m_menuPort;
    std::unique_ptr<CColorToolbarHost> m_colorToolbarHost;
    std::unique_ptr<qn::app::CToolWindows> m_toolWindows;
    // The tool whose options panel is open; -1 when none is.
    int m_toolOptionsTool = -1;
    QMenu* m_recentMenu = nullptr;
    QMenu* m_saveMenu = nullptr;
    QMenu* m_sizeMenu = nullptr;
    QMenu* m_depthMenu = nullptr;
    QMenu* m_addMenu = nullptr;
    QMenu* m_effectsMenu = nullptr;
    QMenu* m_typeMenu = nullptr;
    CIconSlider* m_rateSlider = nullptr;
    CIconSlider* m_speedSlider = nullptr;
    CIconSlider* m_alphaSlider = nullptr;
    CIconSlider* m_stripSlider = nullptr;
    CEditEx* m_rateEdit = nullptr;
    CImagePaintAreaWidget* m_canvas = nullptr;
    QComboBox* m_zoomList = nullptr;
    CIconSlider* m_penSizeSlider = nullptr;
    std::array<CTranspStatic*, 3> m_statusTexts {};
    qn::app::SColorReadouts m_colorReadouts;
    // What the controls show; none before the first refresh.
    std::optional<qn::app::SWindowState> m_shown;
    bool m_clipboardHasPicture = false;
    bool m_clipboardSilenceTold = false;
    bool m_selectionSilenceTold = false;
    QWidget* m_stripPlace = nullptr;
    // True while the layout moves the controls to a new window size.
    bool m_arrangingControls = false;
    qn::app::CAniPreview m_aniPreview;
    QTimer* m_aniTimer = nullptr;
    QTimer* m_captureTimer = nullptr;
    QTimer* m_clipboardTimer = nullptr;
    bool m_bCapturing = false;
    // The images the running capture has given their undo step, by their histories.
    std::set<const CUndoHistory*> m_captureUndoTaken;
    bool m_destroyed = false;
    bool m_firstPictureShown = false;
    std::vector<std::function<void()>> m_afterFirstPicture;
    bool m_closing = false;
    // The picture window is open: asking for it again opens no second one.
    bool m_splashOpen = false;
    std::string m_updateSite;
    std::string m_updateAuthorities;
    int m_updateCode = 0;
    // Last, so that its thread is joined before anything else of the window goes.
    std::unique_ptr<qn::support::CWorker<qn::app::SUpdateReply>> m_updateWorker;
};
