#pragma once

// The main window as its menus see it. The menu bar, the image strip's context
// menu and the keyboard table route every command to one of these members; the
// main window implements them and tests record them. States are read in one
// piece (SMenuState) each time a pull-down opens.

#include "platform/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qn::app {

// What the state rules read, gathered by the main window when a pull-down opens.
struct SMenuState
{
    // Enabled states of the main window's buttons.
    bool undoButton = false;
    bool redoButton = false;
    bool addButton = true;
    bool deleteButton = true;
    bool upButton = true;
    bool downButton = true;
    bool sizeButton = true;
    bool depthButton = true;
    bool typeButton = true;
    // The library toolbar's add, delete, save and save-as-ICL buttons.
    bool libraryAdd = false;
    bool libraryDelete = false;
    bool librarySave = false;
    bool librarySaveAs = false;

    bool clipboardHasPicture = false;
    bool hasSelection = false;
    int language = 0; // index of the current language
    bool antiAliasing = false;
    bool transparentMode = false;
    uint32_t lockedChannels = 0; // 0xFF in each locked channel's byte, alpha on top
    bool gradientFill = false;
    int tool = 0;
    int documentType = 0;
    int imageWidth = 32;
    int imageHeight = 32;
    unsigned imageDepth = 32;
    int zoomLevel = 1;
    bool grid = false;
    bool aniPreviewRunning = false;
    bool effectsPanelVisible = false;
    bool libraryToolbarVisible = false;
    bool historyColorsRow = false;
    bool standardColorsRow = false;
    bool checkUpdateAtStartup = true;
    // The window commands whose window the program has (RunCommandDialog opens them).
    std::vector<int> windowCommands;
};

// How an item shows: radio draws a bullet, checked a check mark.
struct SCommandState
{
    bool enabled = true;
    bool checked = false;
    bool radio = false;
    bool operator==(const SCommandState&) const = default;
};

class CMenuPort
{
public:
    virtual ~CMenuPort() = default;

    virtual SMenuState MenuState() const = 0;
    // The number of entries of a recent list: 0 icons, 1 cursors, 2 executables,
    // 3 saved images, 4 libraries.
    virtual int HistoryCount(int list) const = 0;

    virtual void ActivateMainWindow() = 0;
    // After every command the routing ran, so that the window shows what it changed.
    virtual void CommandRouted() { }

    // ----- Document.
    // "Save first?" before the document goes away; false: leave it as it is.
    virtual bool QuerySaveDocument() = 0;
    // A new untitled document of one 32 x 32 image, of type 0 icon, 1 cursor, 2 animated cursor.
    virtual void NewDocument(int type) = 0;
    virtual void ShowOpenDialog(int openCode) = 0;
    virtual void DoSave(int saveCode) = 0;
    virtual void SaveObjectAs() = 0;
    virtual void OnExit() = 0;
    virtual void SetDocumentType(int typeCode) = 0;
    virtual void AddImageByCommand(int addCode) = 0;
    // fromCurrent: the current image is resampled into the new one.
    virtual void AddImage(int width, int height, unsigned depth, bool fromCurrent) = 0;
    virtual void CreateStandardFormats() = 0;
    virtual void CompleteStandardFormats() = 0;
    // The 8-bit set (kCmdCreate8BitFormats), the 32-bit set (kCmdCreate32BitFormats) or both
    // (kCmdCreateAllFormats) from the current image; other identifiers change nothing.
    virtual void CreateFormatSet(int commandId) = 0;
    virtual void SortForWindowsXP() = 0;
    // Acts on the current image and the strip's further selection.
    virtual void DeleteSelectedImages() = 0;
    virtual void ResizeImage(int sizeCode) = 0;
    virtual void SetColorDepth(int depthCode) = 0;
    virtual void MoveImageUp() = 0;
    virtual void MoveImageDown() = 0;
    // Keeps the part of the current image inside rect (image pixels, exclusive edges).
    virtual void CropToSelection(const RECT& rect) = 0;
    virtual RECT CanvasSelection() const = 0; // left == -9999: none
    virtual void ToggleAniPreview() = 0;
    virtual void SelectFirstImage() = 0;
    virtual void SelectLastImage() = 0;

    // ----- Canvas.
    virtual void SelectTool(int tool) = 0;
    virtual int CurrentTool() const = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void RemoveSelection() = 0;
    virtual void SetZoom(int level) = 0; // the zoom list follows
    virtual int ZoomLevel() const = 0;
    virtual void AddPolyPoint() = 0;
    virtual void RemoveLastPolyPoint() = 0;
    virtual void CancelPolyline() = 0;
    virtual void ToggleAntiAliasing() = 0;
    virtual void ToggleTransparentMode() = 0;
    virtual void SetLockedChannels(uint32_t mask) = 0;
    virtual uint32_t LockedChannels() const = 0;
    // Fills paint the fill panel's gradient (on) or the solid brush colour.
    virtual void SetGradientFill(bool on) = 0;
    virtual bool GradientFill() const = 0;
    virtual void ToggleGrid() = 0;
    virtual void OnSetHotspot() = 0;
    // The effects that change the canvas's target at once: the mirrors (32894, 32895),
    // the turns (32896 clockwise, 32897 counter-clockwise, 32898 half) and the inversion
    // (33024). Other identifiers change nothing.
    virtual void RunEffect(int commandId) = 0;
    // The whole current image becomes transparent, or takes the first brush colour.
    virtual void ClearAll() = 0;
    virtual void FillByFirstBrushColor() = 0;
    // The clipboard and the selection: Copy takes the floating layer, the
    // selected area or the image; OnDelete erases the selected area, or all of
    // the image without a selection; Cut is Copy then OnDelete.
    virtual void Copy() = 0;
    virtual void Cut() = 0;
    virtual void OnDelete() = 0;
    virtual void Paste() = 0;
    virtual void PasteAsNewImage() = 0;
    virtual void SelectAll() = 0;

    // ----- Windows and pages.
    virtual void ChooseStripColor() = 0;
    virtual void SelectLanguage(int index) = 0;
    virtual void ShowHelp(const std::string& topic) = 0; // empty: the main window's own topic
    // A path and query on the program's web site ("$LNG" stands for the language's part).
    virtual void OpenSiteLink(const std::string& pathAndQuery) = 0;
    // Opens, shows or switches what a window command names: a tool window, a modal
    // dialog, a language.
    virtual void RunCommandDialog(int id) = 0;

    // ----- The icon library: a library toolbar command (kCmdNewLibrary ...
    // kCmdLibraryDeleteIcon), and recent library `index` of the File menu.
    virtual void LibraryCommand(int /*id*/) { }
    virtual void OpenRecentLibrary(int /*index*/) { }
};

} // namespace qn::app
