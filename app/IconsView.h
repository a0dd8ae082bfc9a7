#pragma once

// The image strip: every image of the document in a column of cells, the current
// one and the further selected ones on the selection colour. This is the strip's
// state and geometry; CIconsViewWidget turns mouse events into the calls below and
// paints the cells VisibleCells names. The current image changes only through the
// document's SelectImage.

#include "image/Dib.h"
#include "platform/WinTypes.h"

#include <string>
#include <vector>

class CQuindelDlg;

namespace qn::app {

// Mouse-button flags of the strip's handlers.
constexpr unsigned kMkShift = 0x0004;
constexpr unsigned kMkControl = 0x0008;
constexpr int kStripDragTimer = 666;
constexpr int kStripDragMs = 20;
constexpr COLORREF kStripBackground = 0xFFFFFF;
// The frame is drawn this much darker at the top and left, lighter at the bottom and right.
constexpr int kStripFrameShade = 48;

// One cell on screen, in client coordinates.
struct SStripCell
{
    int index = 0;
    RECT cell {}; // the whole cell
    RECT imageArea {}; // its top part, filled with the cell colour
    POINT thumbnailAt {};
    COLORREF color = kStripBackground;
    bool current = false; // framed in black
    bool selected = false; // current or further selected: imageArea is filled
    std::string label;
};

} // namespace qn::app

class CIconsView
{
public:
    explicit CIconsView(CQuindelDlg& document);

    // The window's size, the height of "WWW" in its font and the slider's width.
    void SetMetrics(int clientWidth, int clientHeight, int textHeight, int sliderWidth);
    int ClientWidth() const { return m_clientWidth; }
    int ClientHeight() const { return m_clientHeight; }

    // ----- Geometry.
    SIZE GetThumbnailSize(int index) const;
    int CellHeight(int index) const;
    int TotalHeight() const;
    // The slider's range is 0 .. ScrollMax(); 0 means the cells fit and the slider hides.
    int ScrollMax() const;
    // Recomputes the range after the image list changed; the position stays inside it.
    void AttachScrollBar();
    bool SliderVisible() const { return m_sliderVisible; }
    void SetScrollPos(int pos);
    int GetScrollPos() const { return m_nScrollPos; }
    // -1 when no cell is under y (the line between two cells belongs to neither).
    int HitTest(int x, int y) const;
    void ScrollToImage(int index);

    // ----- Painting: the cells that reach into the client area, from the top.
    std::vector<qn::app::SStripCell> VisibleCells() const;
    // The thumbnail of a cell, composed over its colour for display (opaque).
    void ComposeThumbnail(const qn::app::SStripCell& cell, CDib* out) const;

    // ----- Mouse. Each returns what the window must do besides repainting.
    // True when the drag timer is to start.
    bool OnLButtonDown(unsigned flags, POINT point);
    void OnMouseMove(unsigned flags, POINT point);
    // True when the selection colour is to be chosen (the release of a double click).
    bool OnLButtonUp(unsigned flags);
    void OnLButtonDblClk() { m_bDoubleClicked = true; }
    void OnRButtonDown(POINT point);
    // A drag-timer tick with the cursor at point; false when the timer is to stop.
    bool OnTimer(POINT cursor);

    // ----- Selection.
    const std::vector<int>& ExtraSelection() const { return m_selIndices; }
    void ClearSelection() { m_selIndices.clear(); }
    bool IsSelected(int index) const;
    // The further selected images an operation on the selection acts on besides the current
    // one: never the current image, each image once.
    std::vector<int> OtherSelectedImages() const;

    COLORREF m_frameColor = 0xD2D2D2;
    COLORREF m_selectionColor = qn::app::kStripBackground;

private:
    SIZE RowSize(int index, int width) const;
    SIZE DrawnSize(int index) const;
    std::string Label(int index) const;

    CQuindelDlg& m_document;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_textHeight = 0;
    int m_sliderWidth = 0;
    bool m_sliderVisible = false;
    int m_nScrollPos = 0;
    std::vector<int> m_selIndices;
    bool m_bMouseDown = false;
    bool m_bDoubleClicked = false;
};
