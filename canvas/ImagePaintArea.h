#pragma once

// The editing canvas without its window: the view of the current image
// (zoom, scroll bars, mapping, the rendered picture), the drawing state that
// all tools share, the tools themselves and the undo snapshots. The canvas
// widget turns its events into the handler calls below and shows what
// DrawItem renders; the main window reaches it through the setters, and it
// reaches the main window through its CanvasHost.

#include "canvas/CanvasHost.h"
#include "canvas/PaintSettings.h"
#include "canvas/Tools.h"
#include "canvas/UndoHistory.h"
#include "image/PaintDib.h"
#include "platform/IoResult.h"
#include "platform/LogFont.h"
#include "platform/WinTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Special arguments of SetZoom.
constexpr int ZOOM_REFRESH = -666;
constexpr int ZOOM_IN = -601;
constexpr int ZOOM_OUT = -599;
constexpr int ZOOM_FIT = 0;
constexpr int kZoomIntegerFit = -1;
constexpr int kMaxZoomLevel = 12;

// The hover timer keeps the status texts right until the pointer leaves the image.
constexpr int kHoverTimerId = 10;
constexpr int kHoverTimerMs = 100;

// Pictures up to this size are pasted as they are; larger ones need scaling down.
constexpr int kMaxPasteSide = 32;

// Vertices of a figure in progress, the moving point included.
constexpr int kMaxPolyVertices = 128;

// Mouse flags handed to the handlers, with the values the pointer messages use.
constexpr unsigned kMouseLeft = 0x0001;
constexpr unsigned kMouseRight = 0x0002;
constexpr unsigned kMouseShift = 0x0004;
constexpr unsigned kMouseControl = 0x0008;

// Scroll-bar actions of OnHScroll and OnVScroll.
enum class ScrollAction {
    LineBack,
    LineForward,
    PageBack,
    PageForward,
    ThumbPosition,
    ThumbTrack,
    ToStart,
    ToEnd
};
constexpr int kScrollPage = 32;

// Hit codes of the selection: bits of the edges the point lies on, 1 inside.
constexpr int kHitInside = 1;
constexpr int kHitRight = 2;
constexpr int kHitBottom = 4;
constexpr int kHitLeft = 8;
constexpr int kHitTop = 16;

// A selection with its right or bottom before its start, turned around so
// that both end pixels stay inside.
RECT NormalisedSelection(RECT selection);

// While set, painting the canvas does not repaint the image strip.
extern bool g_suppressLinkedRedraw;
extern bool g_hoverTimerRunning;
// The last image point the mouse-move handler handled.
extern POINT g_lastMousePos;
void ResetCanvasGlobals();

struct ScrollBarState
{
    bool visible = false;
    int maximum = 0; // range 0..maximum; 0 when nothing scrolls
};

class ClipboardPort;

class CImagePaintArea
{
public:
    explicit CImagePaintArea(CanvasHost* host);
    ~CImagePaintArea();
    CImagePaintArea(const CImagePaintArea&) = delete;
    CImagePaintArea& operator=(const CImagePaintArea&) = delete;

    // How the user paints, in one value; setting it sets the painting library's globals
    // too. None of these repaints.
    const SPaintSettings& GetPaintSettings() const { return m_paint; }
    void SetPaintSettings(const SPaintSettings& settings);
    void SetFirstColor(uint32_t argb) { m_paint.firstColor = argb; }
    void SetSecondColor(uint32_t argb) { m_paint.secondColor = argb; }
    void SetFirstColorRGB(COLORREF color);
    void SetSecondColorRGB(COLORREF color);
    void SetFirstAlpha(uint8_t alpha);
    void SetSecondAlpha(uint8_t alpha);
    uint8_t GetFirstAlpha() const { return uint8_t(m_paint.firstColor >> 24); }
    uint8_t GetSecondAlpha() const { return uint8_t(m_paint.secondColor >> 24); }
    uint32_t GetFirstColor() const { return m_paint.firstColor; }
    uint32_t GetSecondColor() const { return m_paint.secondColor; }
    void SetBackgroundColor(COLORREF color);
    COLORREF GetBackgroundColor() const { return m_paint.background; }
    void SetPenSize(int size);
    int GetPenSize() const { return m_paint.penSize; }
    void SetTransparentMode(bool on);
    void SetAntiAliasing(bool on);
    void SetLockedChannels(uint32_t mask);
    uint32_t GetLockedChannels() const { return m_paint.lockedChannels; }
    void SetPolygonSymmetry(uint32_t symmetry) { m_paint.polygonSymmetry = symmetry; }
    void SetReplaceParams(int hueDelta, int lumDelta, bool singleDest);
    void SetText(const std::string& text, const LOGFONT* font);

    // The document image being edited, its history and the depth it is saved with (none
    // owned; without a depth, undo states leave the depth alone).
    void SetImage(CPaintDib* image, CUndoHistory* history, unsigned* depth = nullptr);
    CPaintDib* GetImage() const { return m_image; }
    CUndoHistory* GetHistory() const { return m_history; }

    // View.
    void SetViewSize(int width, int height);
    void SetScrollBarExtent(int extent) { m_scrollBarExtent = extent; }
    void SetZoom(int level);
    int GetZoomLevel() const { return m_zoomLevel; }
    double GetScale() const { return m_scaleX; }
    void ScrollBy(int dx, int dy);
    void CenterOnPoint(int x, int y);
    void OnHScroll(ScrollAction action, int position = 0);
    void OnVScroll(ScrollAction action, int position = 0);
    const ScrollBarState& HorizontalBar() const { return m_hBar; }
    const ScrollBarState& VerticalBar() const { return m_vBar; }
    int GetScrollX() const { return m_scrollX; }
    int GetScrollY() const { return m_scrollY; }
    // The client area: the view without the scroll bars shown.
    int ClientWidth() const;
    int ClientHeight() const;
    // Client point to image point in place; subPixel gives units of
    // 1 / anti-aliasing level. Points outside the image map outside it.
    void ClientToImage(POINT* pt, bool subPixel) const;
    // Client position of the image's top-left corner.
    POINT ImageOrigin() const;

    // Renders the client area's picture into target (re-created at the
    // client size when it differs).
    void DrawItem(CDib* target);
    void UpdateStatusText(int x, int y, int left, int top, int right, int bottom);
    // The cursor for a client point; Default asks for the widget's own.
    CanvasCursor OnSetCursor(POINT client) const;
    void OnTimer(int id);

    // Mouse handlers: flags are kMouse* bits, points in client coordinates.
    void OnLButtonDown(unsigned flags, POINT point);
    void OnMouseMove(unsigned flags, POINT point);
    void OnLButtonUp(unsigned flags, POINT point);
    void OnRButtonDown(unsigned flags, POINT point);
    void OnRButtonUp(unsigned flags, POINT point);
    void OnLButtonDblClk(unsigned flags, POINT point);
    void OnCancelMode();

    void SetTool(int tool);
    int GetTool() const { return m_tool; }
    int GetPreviousTool() const { return m_previousTool; }
    // The figure keys: Space adds the cursor position as a vertex, Backspace
    // drops the last one, Enter ends the figure as drawn.
    void AddPolyPoint();
    void RemoveLastPolyPoint();
    void CancelPolyline() { m_vertexCount = 0; }
    int GetVertexCount() const { return m_vertexCount; }
    void ReplaceColors(int x, int y, int hueDelta, int lumDelta, bool singleDest);

    // The cursor hotspot shown while TOOL_HOTSPOT is active, always inside the image.
    void SetAnchorPoint(int x, int y);
    POINT GetAnchorPoint() const { return m_anchor; }

    // Undo.
    void SaveUndoState();
    // Pushes the given edit state as the newest undo step, as SaveUndoState pushes the
    // present one: image (the base under the layer while the select tool holds a
    // selection), layer, selection, tool and the image's depth.
    void PushUndoState(const CDib& image, const CDib* layer, RECT selection, int tool, unsigned depth);
    void Undo(bool redraw, bool keepPosition);
    void Redo(bool redraw);
    // Takes an edit state whole, as Undo takes a step back, leaving the history alone.
    void TakeState(const CDib& image, const CDib* layer, RECT selection, int tool);

    // Channel locks around one drawing pass.
    void SaveLockedChannels(bool alphaAlways);
    void RestoreLockedChannels(bool alphaAlways);

    // Image operations (CanvasImageOps.cpp). Each works on the floating layer
    // while the select tool holds one, on the selected area while another tool
    // keeps a selection, or on the whole image.
    void FlipHorizontal();
    void FlipVertical();
    // Clockwise on screen; 90, 180 and 270 (or -90) turn exactly, 0 only lifts
    // what would turn, other angles turn freely (smoothed when smooth).
    void Rotate(double degrees, bool smooth, int unused);
    // The same turn without its undo step, for a caller that keeps its own.
    void TurnTarget(double degrees, bool smooth);
    void InvertColors();
    // Drops the selection and fills the whole image: alpha 0 or 255 replaces
    // every pixel, other alphas blend over it.
    void FillImage(uint32_t argb);
    // A convolution (kernel of size x size) or, with a null kernel, the blur;
    // the effect dialogs take the undo step themselves.
    void ApplyFilter(int strength, bool keepAlpha, const double* kernel, int size);
    void DrawShadow(int blur, int dx, int dy, uint32_t argb, bool inner);
    void SmartBlur(int strength, int threshold);

    // Selection state the tools and the undo states share.
    RECT GetSelection() const { return m_selection; }
    bool HasSelection() const { return m_selection.left != kUnsetRectLeft; }
    void RemoveSelection();
    void CompositeFloatingLayer();
    const CPaintDib& FloatingLayer() const { return m_floatingLayer; }
    const CPaintDib& BaseImage() const { return m_baseImage; }

    // Selection (CanvasSelection.cpp).
    int GetSelectMode() const { return m_selectMode; }
    // Lifts the selected pixels into the floating layer, leaving a transparent hole.
    void FloatSelection();
    // Lifts the selection for a picture that is to replace it (the screen capture): the
    // select tool holds the layer, and the base under it keeps the pixels instead of a hole,
    // so the image shows the same until the layer is written. Nothing without a selection.
    void FloatSelectionOverItself();
    void SelectAll();
    // Erases the selected area (the lifted pixels, or the area that limits
    // another tool) with an undo state; false without a selection.
    bool DeleteSelection();
    void RestoreSelectionBase();
    int HitTestSelection(POINT client) const;
    CanvasCursor UpdateSelectCursor(POINT client) const;
    // The image and rectangle an image operation works on; false when the
    // area lies outside the image.
    bool GetTargetArea(CDib** target, RECT* area);

    // Clipboard (CanvasClipboard.cpp). Copy takes the floating layer, the
    // selected area or the whole image. Paste floats a picture of at most
    // kMaxPasteSide at the top-left corner, with an undo state; false with the
    // reason when nothing was pasted.
    bool CopyToClipboard(ClipboardPort& port);
    bool PasteFromClipboard(const ClipboardPort& port, IoResult* result);
    void PasteFloating(const CDib& picture);

private:
    struct ShapeRect
    {
        int left, top, right, bottom; // inclusive
    };

    // View (ImagePaintArea.cpp).
    void ComputeScale();
    void LayOutScrollBars();
    void SetScrollPositions(int x, int y);
    void RepaintScrolled();
    bool InImage(int x, int y) const;
    POINT CursorImagePoint() const;
    POINT HoveredImagePoint() const;

    // Rendering (CanvasRender.cpp).
    void RenderDisplayImage(POINT cursor);
    void StretchDisplayImage(CDib* target) const;
    void DrawOverlays(CDib* target, POINT cursor) const;

    // Tools (CanvasTools.cpp; figures and colour replacement in CanvasFigures.cpp).
    bool IsFigureTool() const { return ToolHas(m_tool, kFigure); }
    bool FigureInProgress() const { return m_vertexCount != 0; }
    POINT MapForTool(POINT client) const;
    void Press(bool right, unsigned flags, POINT point);
    void ActOnPress(bool right, POINT p);
    // last: the point the stroke reached before this move.
    void ActOnDrag(bool right, unsigned flags, POINT last, POINT p);
    void ActOnRelease(bool right, unsigned flags, POINT p);
    void Release(bool right, unsigned flags, POINT point);
    void PaintDab(CPaintDib& target, POINT p, uint32_t color, int shape) const;
    void PaintBlur(CPaintDib& target, POINT p, uint32_t color) const;
    // A stroke's step (CanvasStroke.cpp): the dabs at every pixel of the line after from up to
    // to whose dab reaches the image, the pixel at from having been painted before.
    std::vector<POINT> SegmentPoints(POINT from, POINT to) const;
    // Paints dab(target, point) at each of those points onto the current image so that a
    // pixel under several of them comes out as under one: each dab is painted on the image as
    // the step found it, and a pixel keeps the dab that changed it most.
    void PaintSegment(POINT from, POINT to, const std::function<void(CPaintDib&, POINT)>& dab);
    ShapeRect EllipseRect(POINT p, unsigned flags) const;
    ShapeRect DragRect(POINT p) const;
    void DrawFigure(POINT moving, uint32_t color);
    void AddPolyPointAt(POINT p);
    void RemoveLastPolyPointAt(POINT p);
    void PickColor(bool right, unsigned flags, POINT p);
    void SetHotspotAt(POINT p);
    void AutoScroll();
    void RestoreBase();
    void MarkImageChanged() { m_imageChanged = true; }

    // The select tool's own press, drag and release (CanvasSelection.cpp).
    void SelectPress(unsigned flags, POINT client, POINT p);
    void SelectDrag(POINT p);
    void SelectRelease();
    RECT ImageRect() const;
    void ClipToSelection();

    // Undo (CanvasUndo.cpp).
    void RestoreState(const CUndoState& state, int oldWidth, int oldHeight);
    // What every restore does once the pixels are back: the tool, the clip rectangle, the view.
    void AfterRestore(int oldTool, COLORREF oldBackground, int oldWidth, int oldHeight);

    // Image operations (CanvasImageOps.cpp).
    CPaintDib* LiftSelection();
    void LiftForFreeRotation();
    void FlipTarget(bool horizontal);
    // With an undo step, change(target, area) on the target area, when it lies in the target.
    template <typename Change> void ChangeTargetArea(Change change);

    CanvasHost* m_host;
    SPaintSettings m_paint;

    int m_previousTool = TOOL_PEN;
    CPaintDib* m_image = nullptr;
    CUndoHistory* m_history = nullptr;
    unsigned* m_depth = nullptr;
    int m_tool = TOOL_PEN;
    double m_scaleX = 0;
    double m_scaleY = 0;
    RECT m_dragRect {};
    RECT m_selection { kUnsetRectLeft, 0, 0, 0 };
    int m_selectMode = -1;
    POINT m_anchor {};
    std::array<double, 2 * kMaxPolyVertices> m_vertices {};
    int m_vertexCount = 0;
    int m_zoomLevel = -2;
    int m_scrollX = 0;
    int m_scrollY = 0;
    CPaintDib m_resizeSource;
    CPaintDib m_floatingLayer;
    CPaintDib m_baseImage;
    std::vector<uint32_t> m_lockedCopy;
    bool m_hasLockedCopy = false;

    // View geometry and render scratch.
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    int m_scrollBarExtent = 16;
    ScrollBarState m_hBar;
    ScrollBarState m_vBar;
    CDib m_display;
    // Set by every change of the image's pixels; the image strip is repainted
    // with the next canvas paint only then, not when the view scrolled or the
    // pointer hovered.
    bool m_imageChanged = false;
};
