#pragma once

// What the main window shows of the document and the canvas, worked out without
// a window: the size, depth and document-type texts, the three colour readouts,
// whether Undo and Redo can act, and the hotspot handed between the document
// and the canvas's hotspot tool. The window only puts these on its controls.

#include "canvas/RgbViewFormat.h"
#include "image/Dib.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <string>

class CDib;
class CImagePaintArea;
class CQuindelDlg;
class CUndoHistory;

namespace qn::app {

// "32 x 32": the size button's text.
std::string ImageSizeText(const CDib& image);

// The depth button's text, from section "Main_colors" by the depth's menu command:
// any depth but 1, 4, 8 and 24 is shown as 32 bits.
struct SDepthLabel
{
    unsigned depth;
    int key;
    const char* text;
};
SDepthLabel DepthLabelOf(unsigned depth);
std::string DepthLabelText(unsigned depth);

// The type button's text, from section "Main_type" by the type's menu command.
std::string DocumentTypeText(int type);

// A colour swatch: the face colour and the text on it.
struct SColorReadout
{
    COLORREF face = 0;
    std::string text;
    bool operator==(const SColorReadout&) const = default;
};
struct SColorReadouts
{
    SColorReadout first;
    SColorReadout second;
    SColorReadout background;
    bool operator==(const SColorReadouts&) const = default;
};
// The two brush colours say "Transp" when fully transparent; the background never does.
SColorReadouts ColorReadoutsOf(const CImagePaintArea& canvas, const std::string& rgbFormat);

// Undo acts when the history holds a state before the current one, Redo when states
// were undone; no history, neither.
struct SUndoButtons
{
    bool undo = false;
    bool redo = false;
    bool operator==(const SUndoButtons&) const = default;
};
SUndoButtons UndoButtonsOf(const CUndoHistory* history);

// What the main window shows beside the canvas, worked out in one piece from the
// document, the canvas and the window's own few flags after every command, key, button,
// canvas notice and timer tick. The window applies what changed; the menu states are
// read from the same value.
struct SWindowFlags
{
    bool clipboardHasPicture = false;
    bool capturing = false;
    int stripScrollMax = 0; // the image strip's scroll range for the images as they are now
    // An executable is open as the library: its icons are written back image by image, so
    // the document keeps the size, depth and number of its images.
    bool foreignLibrary = false;
};
struct SWindowState
{
    std::string sizeText;
    std::string depthText;
    std::string typeText;
    // An animated cursor shows its rate slider and field, speed slider and preview.
    bool animated = false;
    // The current image's rate, shown by the rate slider and field.
    unsigned rate = 0;
    int zoomLevel = 0;
    SUndoButtons undo;
    bool paste = false;
    bool pasteAsNewImage = false;
    int tool = -1;
    uint32_t lockedChannels = 0;
    bool antiAliasing = false;
    bool transparentMode = false;
    bool capturing = false;
    // The canvas's selection: a change repaints the canvas. None to begin with.
    RECT selection { kUnsetRectLeft, 0, 0, 0 };
    int stripScrollMax = 0;
    // The size, depth, type, add, delete and move controls, which change the document's shape
    // (an executable open as the library holds it).
    bool documentShape = true;
    bool operator==(const SWindowState&) const = default;
};
SWindowState WindowStateOf(const CQuindelDlg& document, const CImagePaintArea& canvas, const SWindowFlags& flags);

// What the select button's last click found, for its double click: no selection, a
// selection while another tool was active, a selection while the select tool was.
constexpr int kSelectFoundNothing = 0;
constexpr int kSelectFoundOtherTool = 1;
constexpr int kSelectFoundSelectTool = 2;
extern int g_selectButtonState;
int SelectButtonState(const CImagePaintArea& canvas);
// The select button's double click: selects the whole image, goes back to the tool before,
// or drops the selection (with an undo step), by the state its first click found. Answers
// the tool the window selects next, or -1 for none.
int OnSelectDoubleClick(int state, CImagePaintArea& canvas);

// The hotspot tool starts on the document's hotspot, (0, 0) when it has none.
void ShowHotspotOnCanvas(CQuindelDlg& document, CImagePaintArea& canvas);
// The hotspot the tool placed becomes the current image's, scaled to the other sizes.
void TakeHotspotFromCanvas(CQuindelDlg& document, const CImagePaintArea& canvas);

} // namespace qn::app
