/*
 * Turns the document's and the canvas's state into the texts, colours and flags the main window
 * shows, and hands the hotspot between the document and the canvas. WindowStateOf builds one
 * complete SWindowState per call from the label tables, the colour readouts, the undo helper and
 * WatchClipboard. Label texts come from g_languageManager, with the tables' English words as
 * fallbacks. The select button's double click acts on a state recorded earlier by
 * SelectButtonState, not on the canvas as it is at the moment of the double click.
 */
#include "app/MainWindowReadouts.h"

#include "app/CommandIds.h"
#include "app/MainTimers.h"
#include "app/QuindelDlg.h"
#include "canvas/ImagePaintArea.h"
#include "canvas/RgbViewFormat.h"
#include "canvas/UndoHistory.h"
#include "image/ColorValue.h"
#include "platform/AppProfile.h"
#include "support/LanguageManager.h"

#include <algorithm>
#include <array>

namespace qn::app {
namespace {

// DepthLabelOf falls back to the last entry, so its 32-bit label must stay at the end.
constexpr std::array<SDepthLabel, 5> kDepthLabels { {
    { 1, kCmdDepth1, "Mono" },
    { 4, kCmdDepth4Dithered, "16 colors" },
    { 8, kCmdDepth8, "256 colors" },
    { 24, kCmdDepth24, "True-color" },
    { 32, kCmdDepth32, "32 bits color" },
} };

struct STypeLabel
{
    int key;
    const char* text;
};
// Indexed by document type: DocumentTypeText clamps the type to 0..2, so -1 reads as "Icon" and 5
// reads as "Ani-cursor".
constexpr std::array<STypeLabel, 3> kTypeLabels { {
    { kCmdTypeIcon, "Icon" },
    { kCmdTypeCursor, "Cursor" },
    { kCmdTypeAniCursor, "Ani-cursor" },
} };

// Colour words are 0xAARRGGBB; a swatch face is a COLORREF (0x00BBGGRR).
SColorReadout BrushReadout(uint32_t argb, const std::string& format)
{
    SColorReadout r;
    // The face takes the word with red and blue exchanged and its alpha byte cleared, so a
    // transparent brush still shows its colour.
    r.face = SwapRedBlue(argb) & 0x00FFFFFF;
    // Only alpha 0 counts as transparent; any partial alpha still shows the RGB text.
    if ((argb >> 24) == 0)
        r.text = g_languageManager.GetText("Colors", "transp", "Transp");
    else
        r.text = FormatRgbView(format, int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF));
    return r;
}

} // namespace

std::string ImageSizeText(const CDib& image)
{
    return std::to_string(image.GetWidth()) + " x " + std::to_string(image.GetHeight());
}

SDepthLabel DepthLabelOf(unsigned depth)
{
    for (const SDepthLabel& label : kDepthLabels)
        if (label.depth == depth)
            return label;
    return kDepthLabels.back();
}

std::string DepthLabelText(unsigned depth)
{
    const SDepthLabel label = DepthLabelOf(depth);
    return g_languageManager.GetTextById("Main_colors", label.key, label.text);
}

std::string DocumentTypeText(int type)
{
    const STypeLabel& label = kTypeLabels[size_t(std::clamp(type, 0, int(kTypeLabels.size()) - 1))];
    return g_languageManager.GetTextById("Main_type", label.key, label.text);
}

SColorReadouts ColorReadoutsOf(const CImagePaintArea& canvas, const std::string& rgbFormat)
{
    SColorReadouts r;
    r.first = BrushReadout(canvas.GetFirstColor(), rgbFormat);
    r.second = BrushReadout(canvas.GetSecondColor(), rgbFormat);
    const COLORREF background = canvas.GetBackgroundColor();
    r.background.face = background;
    // The background is already a COLORREF, so red is its low byte, the reverse of the brush words
    // above.
    r.background.text = FormatRgbView(
        rgbFormat, int(background & 0xFF), int((background >> 8) & 0xFF), int((background >> 16) & 0xFF));
    return r;
}

SUndoButtons UndoButtonsOf(const CUndoHistory* history)
{
    if (!history)
        return {};
    return { history->CanUndo(), history->CanRedo() };
}

SWindowState WindowStateOf(const CQuindelDlg& document, const CImagePaintArea& canvas, const SWindowFlags& flags)
{
    SWindowState s;
    const int index = document.GetCurrentIndex();
    // With no valid current image (for example index -1 in an empty document), the size and depth
    // texts stay empty and the rate stays 0.
    if (index >= 0 && index < document.GetImageCount()) {
        s.sizeText = ImageSizeText(*document.GetImage(index));
        s.depthText = DepthLabelText(document.GetImageDepth(index));
        s.rate = document.GetRate(index);
    }
    s.typeText = DocumentTypeText(document.m_nDocumentType);
    s.animated = document.m_nDocumentType == kDocumentAniCursor;
    s.zoomLevel = canvas.GetZoomLevel();
    s.undo = UndoButtonsOf(canvas.GetHistory());
    // A foreign library turns off the shape controls, and through WatchClipboard it also turns off
    // pasting as a new image.
    s.documentShape = !flags.foreignLibrary;
    const SPasteButtons paste = WatchClipboard(flags.clipboardHasPicture, s.documentShape);
    s.paste = paste.paste;
    s.pasteAsNewImage = paste.pasteAsNewImage;
    s.tool = canvas.GetTool();
    const SPaintSettings& paint = canvas.GetPaintSettings();
    s.lockedChannels = paint.lockedChannels;
    s.antiAliasing = paint.antiAliasing;
    s.transparentMode = paint.transparentMode;
    s.capturing = flags.capturing;
    s.selection = canvas.GetSelection();
    s.stripScrollMax = flags.stripScrollMax;
    return s;
}

int g_selectButtonState = kSelectFoundNothing;

int SelectButtonState(const CImagePaintArea& canvas)
{
    if (!canvas.HasSelection())
        return kSelectFoundNothing;
    return canvas.GetTool() == TOOL_SELECT ? kSelectFoundSelectTool : kSelectFoundOtherTool;
}

// The nothing case selects the whole image and answers the select tool. The other-tool case
// answers the tool used before. The select-tool case saves an undo state before removing the
// selection, so the removal can be undone; unknown states do nothing.
int OnSelectDoubleClick(int state, CImagePaintArea& canvas)
{
    switch (state) {
    case kSelectFoundNothing:
        canvas.SelectAll();
        return TOOL_SELECT;
    case kSelectFoundOtherTool:
        return canvas.GetPreviousTool();
    case kSelectFoundSelectTool:
        canvas.SaveUndoState();
        canvas.RemoveSelection();
        return -1;
    default:
        return -1;
    }
}

void ShowHotspotOnCanvas(CQuindelDlg& document, CImagePaintArea& canvas)
{
    // EnsureHotspot runs first so that the document's hotspot fields hold a value before the
    // canvas's anchor is set from them.
    document.EnsureHotspot();
    canvas.SetAnchorPoint(document.m_nHotspotX, document.m_nHotspotY);
}

void TakeHotspotFromCanvas(CQuindelDlg& document, const CImagePaintArea& canvas)
{
    const POINT anchor = canvas.GetAnchorPoint();
    document.SetHotspot(anchor.x, anchor.y);
}

} // namespace qn::app
